/*
 * Loads view descriptions into a PaneForm and checks the controls it binds, the actions it sends
 * and the reasons it gives when it refuses one. A test starts from the shipped description, may
 * edit its text, and lets PaneBundleDir write it into a temporary bundle. From there loaded()
 * gives a working form whose actions are noted in SentActions, while failure() gives the reason
 * for a refusal. The broken descriptions are a table of edits, each with a part of the reason it
 * must lead to.
 */
#include "host/gui/view_loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "tests/host/gui/qt_printers.h"
#include "tests/host/gui/shown_path.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The class the bundles below keep their view under.
const finder::PaneProfile kPane{"InDesignCC2014", finder::builtInPane().app};

// What the person did in the form, as the form tells it.
struct SentActions {
  // One list for both kinds of action, so a single comparison checks their content and their
  // order.
  std::vector<std::string> actions;
  PaneForm::Actions sink() {
    // The callbacks keep a pointer to this object, so it must stay in place for as long as the
    // form can send. In the fixture it is a member, which outlives the forms made inside a test.
    return {.chose = [this](long index) { actions.push_back("chose " + std::to_string(index)); },
            .browseClicked = [this] { actions.push_back("browse"); }};
  }
};

// A pane bundle whose Resources hold a view description.
class PaneBundleDir {
 public:
  explicit PaneBundleDir(const QByteArray& description) {
    QDir(dir_.path()).mkpath("Contents/Resources");
    // The loader builds this path from the bundle's folder and the pane's class name, so the file
    // name has to match the one in kPane.
    QFile file(dir_.path() + "/Contents/Resources/InDesignCC2014.ui");
    // If the file cannot be opened none is written, and the load then fails with a reason that a
    // test can show.
    if (file.open(QIODevice::WriteOnly)) file.write(description);
  }
  std::string path() const { return dir_.path().toStdString(); }

 private:
  QTemporaryDir dir_;
};

QByteArray shippedDescription() {
  QFile file(INSTALLPANE_PANE_VIEW);
  // An unreadable file gives an empty description, which the loader refuses, so the test reports
  // that reason and stops at its check of the view.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The form of bundle, its actions sent to sent; none, with the reason reported, when it cannot be
// loaded.
std::unique_ptr<PaneForm> loaded(const PaneBundleDir& bundle, SentActions& sent) {
  auto form = std::make_unique<PaneForm>();
  // The optional holds the problem, so an empty one means success.
  if (std::optional<std::string> problem = form->load(bundle.path(), kPane)) {
    ADD_FAILURE() << *problem;
    return nullptr;
  }
  form->sendActionsTo(sent.sink());
  return form;
}

// The reason the form of bundle cannot be loaded.
std::string failure(const PaneBundleDir& bundle) {
  PaneForm form;
  // A form that loads after all gives an empty text, in which no expected reason is found, so the
  // test fails.
  return form.load(bundle.path(), kPane).value_or("");
}

class ViewLoaderTest : public ::testing::Test {
 protected:
  SentActions sent;
};

// The pane is handed these controls when the host opens it (see the window's tests).
TEST_F(ViewLoaderTest, BindsTheThreeControlsToTheShippedViewsWidgets) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, sent);
  ASSERT_TRUE(view);

  EXPECT_EQ(view->installations().widget()->objectName(), "uiCSInstallations");
  EXPECT_EQ(view->browseButton().widget()->objectName(), "uiBrowseBtn");

  view->folderField().setTitle("/Applications/Acme InDesign CC 2014");
  // Looks the field up by name in the view, which shows that the cell writes to the widget of the
  // description and not to one of its own.
  auto* line = view->widget()->findChild<QLineEdit*>("mPathOfSelectedApp");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(testing::shownPath(*line), "/Applications/Acme InDesign CC 2014");
}

TEST_F(ViewLoaderTest, TheUsersChoiceAndClickSendTheActionsAndThePanesSelectionNothing) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, sent);
  ASSERT_TRUE(view);
  view->widget()->show();
  QComboBox* combo = view->installations().widget();
  QtComboBox& installations = view->installations();

  installations.setSelectable(false);
  installations.addItemsWithObjectValues({"InDesign CC 2014", "InDesign CC 2014 (1)"});
  installations.selectItemAtIndex(0);
  // Adding items and selecting one from code must stay silent; otherwise the pane would get its
  // own selection back as the user's choice.
  EXPECT_THAT(sent.actions, IsEmpty());

  combo->setFocus();
  // Moves from item 0, selected above, to item 1, hence "chose 1".
  QTest::keyClick(combo, Qt::Key_Down);
  QTest::mouseClick(view->browseButton().widget(), Qt::LeftButton);

  EXPECT_THAT(sent.actions, ElementsAre("chose 1", "browse"));
  EXPECT_EQ(installations.indexOfSelectedItem(), 1);
}

TEST_F(ViewLoaderTest, TheShippedViewHasAccessibleNamesAndATabOrder) {
  PaneBundleDir bundle(shippedDescription());
  std::unique_ptr<PaneForm> view = loaded(bundle, sent);
  ASSERT_TRUE(view);
  QWidget* combo = view->widget()->findChild<QWidget*>("uiCSInstallations");
  QWidget* browse = view->widget()->findChild<QWidget*>("uiBrowseBtn");
  QWidget* folder = view->widget()->findChild<QWidget*>("mPathOfSelectedApp");
  EXPECT_FALSE(combo->accessibleName().isEmpty());
  EXPECT_FALSE(folder->accessibleName().isEmpty());
  EXPECT_FALSE(browse->accessibleDescription().isEmpty());

  view->widget()->show();
  view->widget()->activateWindow();
  // Keyboard focus exists only in the active window; without this wait focusWidget() could be null
  // when the keys are sent.
  ASSERT_TRUE(QTest::qWaitForWindowActive(view->widget()));
  combo->setFocus();
  ASSERT_TRUE(combo->hasFocus());
  // Each Tab goes to the widget that has the focus at that moment, so the checks walk the tab
  // order from the combo box to the button and then to the field.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), browse);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), folder);
}

TEST_F(ViewLoaderTest, TakesALabelAsTheTextCell) {
  QByteArray description = shippedDescription();
  // Works on the exact text, so it depends on class and name standing in this order in the shipped
  // file. Only the class changes; the name by which the loader finds the cell stays.
  description.replace(R"(<widget class="QLineEdit" name="mPathOfSelectedApp">)",
                      R"(<widget class="QLabel" name="mPathOfSelectedApp">)");
  PaneBundleDir bundle(description);
  std::unique_ptr<PaneForm> view = loaded(bundle, sent);
  ASSERT_TRUE(view);
  view->folderField().setTitle("/Applications");
  EXPECT_EQ(view->widget()->findChild<QLabel*>("mPathOfSelectedApp")->text(), "/Applications");
}

struct BrokenView {
  const char* name;
  // Gets the shipped description and returns the broken one; the reason beside it need only be a
  // part of the message.
  std::function<QByteArray(QByteArray)> edit;
  const char* reason;
};

// Makes the test framework print a case by its name instead of its raw bytes.
void PrintTo(const BrokenView& view, std::ostream* out) { *out << view.name; }

class BrokenViewTest : public ::testing::TestWithParam<BrokenView> {};

TEST_P(BrokenViewTest, GivesAClearReason) {
  const BrokenView& c = GetParam();
  PaneBundleDir bundle(c.edit(shippedDescription()));
  EXPECT_THAT(failure(bundle), HasSubstr(c.reason));
}

// Matches the whole attribute with its quotes, so name="uiBrowseBtn" becomes name="other" while
// the same word elsewhere in the description is left alone.
QByteArray renamed(QByteArray description, const char* from, const char* to) {
  return description.replace(QByteArray("name=\"") + from + "\"",
                             QByteArray("name=\"") + to + "\"");
}

// The names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Views, BrokenViewTest,
    ::testing::Values(
        BrokenView{"Empty", [](QByteArray) { return QByteArray(); }, "cannot be loaded"},
        BrokenView{"NotXml", [](QByteArray) { return QByteArray("<ui><widget"); },
                   "cannot be loaded"},
        BrokenView{"NoComboBox",
                   [](QByteArray d) { return renamed(d, "uiCSInstallations", "other"); },
                   "has no QComboBox named uiCSInstallations"},
        BrokenView{"NoButton", [](QByteArray d) { return renamed(d, "uiBrowseBtn", "other"); },
                   "has no QPushButton named uiBrowseBtn"},
        BrokenView{"NoTextCell",
                   [](QByteArray d) { return renamed(d, "mPathOfSelectedApp", "other"); },
                   "has no QLineEdit or QLabel named mPathOfSelectedApp"},
        BrokenView{"ButtonOfWrongKind",
                   [](QByteArray d) {
                     // The name is right but the class is not, and the reason is the same as for a
                     // missing button, since the loader looks for both together.
                     return d.replace(R"(<widget class="QPushButton" name="uiBrowseBtn">)",
                                      R"(<widget class="QCheckBox" name="uiBrowseBtn">)");
                   },
                   "has no QPushButton named uiBrowseBtn"}),
    [](const ::testing::TestParamInfo<BrokenView>& info) { return info.param.name; });

// A form loaded for another pane than the build's own names that pane's target.
TEST(ViewLoaderTargetTest, TheFormsTextsNameThePanesOwnTarget) {
  PaneBundleDir bundle(shippedDescription());
  // Only the display name differs from kPane. The class name stays, so the same description file
  // is found.
  finder::PaneProfile other = kPane;
  other.app.appDisplayName = "Other & <b>Layout</b> 9";
  PaneForm form;
  ASSERT_EQ(form.load(bundle.path(), other), std::nullopt);
  std::string texts;
  // Joins the texts of all labels, so one search covers the whole form whichever label carries the
  // name.
  for (const QLabel* label : form.widget()->findChildren<QLabel*>()) {
    texts += label->text().toStdString() + "\n";
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
  }
  EXPECT_THAT(texts, HasSubstr("Other & <b>Layout</b> 9"));
  // No "%@" placeholder may be left unfilled, and the name of the build's own target must not show
  // through.
  EXPECT_EQ(texts.find("%@"), std::string::npos) << texts;
  EXPECT_EQ(texts.find(finder::builtInPane().app.appDisplayName), std::string::npos) << texts;
}

TEST(ViewLoaderMissingTest, NamesTheDescriptionItLookedFor) {
  // Exists but has no Contents folder, so the message must name the full path that was tried.
  QTemporaryDir empty;
  PaneForm form;
  EXPECT_THAT(form.load(empty.path().toStdString(), kPane).value_or(""),
              HasSubstr("cannot read the view description \"" + empty.path().toStdString() +
                        "/Contents/Resources/InDesignCC2014.ui\""));
  EXPECT_EQ(form.widget(), nullptr);
  // Controls without a form do nothing and report nothing.
  form.installations().addItemWithObjectValue("one");
  EXPECT_EQ(form.installations().numberOfItems(), 0);
}

}  // namespace
}  // namespace host::gui
