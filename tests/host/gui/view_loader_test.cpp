#include "host/gui/view_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "tests/host/gui/pane_services_double.h"
#include "tests/host/gui/qt_printers.h"
#include "tests/host/gui/shown_path.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Takes its three outlets by name, as the pane does, and records the actions it is sent.
class RecordingPane : public platform::InstallerPane {
 public:
  explicit RecordingPane(const platform::PaneServices& services, std::string refuse = {})
      : InstallerPane(services, std::make_unique<testing::EmptyBundle>()),
        refuse_(std::move(refuse)) {}

  std::string title() override { return "Pane"; }
  void didEnterPane(std::int32_t) override {}
  bool shouldExitPane(std::int32_t) override { return true; }
  std::string className() const override { return "InDesignCC2014"; }

  bool connectOutlet(std::string_view outlet, platform::ComboBox& control) override {
    return take(outlet, "uiCSInstallations", combo, control);
  }
  bool connectOutlet(std::string_view outlet, platform::Button& control) override {
    return take(outlet, "uiBrowseBtn", button, control);
  }
  bool connectOutlet(std::string_view outlet, platform::TextFieldCell& control) override {
    return take(outlet, "mPathOfSelectedApp", cell, control);
  }
  bool sendAction(std::string_view action, platform::Control& sender) override {
    actions.emplace_back(action);
    senders.push_back(&sender);
    return true;
  }

  platform::ComboBox* combo = nullptr;
  platform::Button* button = nullptr;
  platform::TextFieldCell* cell = nullptr;
  std::vector<std::string> actions;
  std::vector<platform::Control*> senders;

 private:
  template <typename Control>
  bool take(std::string_view outlet, std::string_view name, Control*& field, Control& control) {
    if (outlet != name || outlet == refuse_) return false;
    field = &control;
    return true;
  }
  std::string refuse_;
};

// A pane bundle whose Resources hold a view description.
class PaneBundleDir {
 public:
  explicit PaneBundleDir(const QByteArray& description) {
    QDir(dir_.path()).mkpath("Contents/Resources");
    QFile file(dir_.path() + "/Contents/Resources/InDesignCC2014.ui");
    if (file.open(QIODevice::WriteOnly)) file.write(description);
  }
  std::string path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
};

QByteArray shippedDescription() {
  QFile file(INSTALLPANE_PANE_VIEW);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The form of bundle, connected to pane; none, with the reason reported, when that fails.
std::unique_ptr<PaneForm> loaded(const PaneBundleDir& bundle, platform::InstallerPane& pane) {
  auto form = std::make_unique<PaneForm>();
  std::optional<std::string> problem = form->load(bundle.path(), pane.className());
  if (!problem) problem = connectPaneForm(*form, pane);
  if (problem) {
    ADD_FAILURE() << *problem;
    return nullptr;
  }
  return form;
}

// The reason the form of bundle cannot be used by pane.
std::string failure(const PaneBundleDir& bundle, platform::InstallerPane& pane) {
  PaneForm form;
  std::optional<std::string> problem = form.load(bundle.path(), pane.className());
  if (!problem) problem = connectPaneForm(form, pane);
  return problem.value_or("");
}

class ViewLoaderTest : public ::testing::Test {
 protected:
  testing::IdleServices idle;
  RecordingPane pane{idle.services()};
};

TEST_F(ViewLoaderTest, HandsThePaneTheThreeControlsOfTheShippedView) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, pane);
  ASSERT_TRUE(view);

  EXPECT_EQ(pane.combo, &view->installations());
  EXPECT_EQ(pane.button, &view->browseButton());
  EXPECT_EQ(pane.cell, &view->folderField());
  EXPECT_EQ(view->installations().widget()->objectName(), "uiCSInstallations");
  EXPECT_EQ(view->browseButton().widget()->objectName(), "uiBrowseBtn");

  pane.cell->setTitle("/Applications/Acme InDesign CC 2014");
  auto* line = view->widget()->findChild<QLineEdit*>("mPathOfSelectedApp");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(testing::shownPath(*line), "/Applications/Acme InDesign CC 2014");
}

TEST_F(ViewLoaderTest, TheUsersChoiceAndClickSendTheActionsAndThePanesSelectionNothing) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, pane);
  ASSERT_TRUE(view);
  view->widget()->show();
  QComboBox* combo = view->installations().widget();

  pane.combo->setSelectable(false);
  pane.combo->addItemsWithObjectValues({"InDesign CC 2014", "InDesign CC 2014 (1)"});
  pane.combo->selectItemAtIndex(0);
  EXPECT_THAT(pane.actions, IsEmpty());

  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::mouseClick(view->browseButton().widget(), Qt::LeftButton);

  EXPECT_THAT(pane.actions, ElementsAre("installationChanged:", "browseBtnClick:"));
  EXPECT_THAT(pane.senders, ElementsAre(pane.combo, pane.button));
  EXPECT_EQ(pane.combo->indexOfSelectedItem(), 1);
}

TEST_F(ViewLoaderTest, TheShippedViewHasAccessibleNamesAndATabOrder) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, pane);
  ASSERT_TRUE(view);
  QWidget* combo = view->widget()->findChild<QWidget*>("uiCSInstallations");
  QWidget* browse = view->widget()->findChild<QWidget*>("uiBrowseBtn");
  QWidget* folder = view->widget()->findChild<QWidget*>("mPathOfSelectedApp");
  EXPECT_FALSE(combo->accessibleName().isEmpty());
  EXPECT_FALSE(folder->accessibleName().isEmpty());
  EXPECT_FALSE(browse->accessibleDescription().isEmpty());

  view->widget()->show();
  view->widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->widget()));
  combo->setFocus();
  ASSERT_TRUE(combo->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), browse);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), folder);
}

TEST_F(ViewLoaderTest, TakesALabelAsTheTextCell) {
  QByteArray description = shippedDescription();
  description.replace(R"(<widget class="QLineEdit" name="mPathOfSelectedApp">)",
                      R"(<widget class="QLabel" name="mPathOfSelectedApp">)");
  PaneBundleDir bundle(description);
  std::unique_ptr<PaneForm> view = loaded(bundle, pane);
  ASSERT_TRUE(view);
  pane.cell->setTitle("/Applications");
  EXPECT_EQ(view->widget()->findChild<QLabel*>("mPathOfSelectedApp")->text(), "/Applications");
}

struct BrokenView {
  const char* name;
  std::function<QByteArray(QByteArray)> edit;
  std::string refuse;  // an outlet the pane does not have
  const char* reason;
};

void PrintTo(const BrokenView& view, std::ostream* out) { *out << view.name; }

class BrokenViewTest : public ::testing::TestWithParam<BrokenView> {};

TEST_P(BrokenViewTest, GivesAClearReason) {
  const BrokenView& c = GetParam();
  testing::IdleServices idle;
  RecordingPane pane(idle.services(), c.refuse);
  PaneBundleDir bundle(c.edit(shippedDescription()));
  EXPECT_THAT(failure(bundle, pane), HasSubstr(c.reason));
}

QByteArray renamed(QByteArray description, const char* from, const char* to) {
  return description.replace(QByteArray("name=\"") + from + "\"",
                             QByteArray("name=\"") + to + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Views, BrokenViewTest,
    ::testing::Values(
        BrokenView{"Empty", [](QByteArray) { return QByteArray(); }, {}, "cannot be loaded"},
        BrokenView{
            "NotXml", [](QByteArray) { return QByteArray("<ui><widget"); }, {}, "cannot be loaded"},
        BrokenView{"NoComboBox",
                   [](QByteArray d) { return renamed(d, "uiCSInstallations", "other"); },
                   {},
                   "has no QComboBox named uiCSInstallations"},
        BrokenView{"NoButton",
                   [](QByteArray d) { return renamed(d, "uiBrowseBtn", "other"); },
                   {},
                   "has no QPushButton named uiBrowseBtn"},
        BrokenView{"NoTextCell",
                   [](QByteArray d) { return renamed(d, "mPathOfSelectedApp", "other"); },
                   {},
                   "has no QLineEdit or QLabel named mPathOfSelectedApp"},
        BrokenView{"ButtonOfWrongKind",
                   [](QByteArray d) {
                     return d.replace(R"(<widget class="QPushButton" name="uiBrowseBtn">)",
                                      R"(<widget class="QCheckBox" name="uiBrowseBtn">)");
                   },
                   {},
                   "has no QPushButton named uiBrowseBtn"},
        BrokenView{"OutletThePaneLacks", [](QByteArray d) { return d; }, "uiBrowseBtn",
                   "the pane has no outlet uiBrowseBtn"}),
    [](const ::testing::TestParamInfo<BrokenView>& info) { return info.param.name; });

TEST(ViewLoaderMissingTest, NamesTheDescriptionItLookedFor) {
  testing::IdleServices idle;
  RecordingPane pane(idle.services());
  QTemporaryDir empty;
  PaneForm form;
  EXPECT_THAT(form.load(empty.path().toStdString(), "InDesignCC2014").value_or(""),
              HasSubstr("cannot read the view description " + empty.path().toStdString() +
                        "/Contents/Resources/InDesignCC2014.ui"));
  EXPECT_EQ(form.widget(), nullptr);
  // Controls without a form do nothing and report nothing.
  form.installations().addItemWithObjectValue("one");
  EXPECT_EQ(form.installations().numberOfItems(), 0);
}

}  // namespace
}  // namespace host::gui
