// The desktop window driven as a person drives it, with the real pane, its view description and
// string table, our file system and Finder info on a scratch volume, and the Qt dialogs answered
// from the screen.
#include "host/gui/wizard_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <climits>
#include <map>

#include "host/gui/gui_wizard.h"
#include "host/gui/qt_run_loop.h"
#include "pane/in_design_cc2014.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/lproj_pane_bundle.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/stderr_system_log.h"
#include "platform/linux/xattr_catalog_info.h"
#include "tests/host/gui/modal_answer.h"
#include "tests/host/gui/pane_services_double.h"
#include "tests/host/gui/qt_printers.h"
#include "tests/support/bundle_tree.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kFinished(platform::NSMetadataQueryDidFinishGatheringNotification);

// The metadata search: each pass finishes through the Qt run loop, on the window's thread, with
// the paths it was told to find; or waits for the test while held.
class RunLoopQueries : public platform::MetadataQueries {
 public:
  RunLoopQueries(platform::NotificationCenter& center, platform::RunLoop& runLoop)
      : center_(center), runLoop_(runLoop) {}

  std::unique_ptr<platform::MetadataQuery> newQuery() override {
    return std::make_unique<Query>(*this);
  }
  void release() {
    held = false;
    for (Query* query : waiting_) query->post();
    waiting_.clear();
  }

  std::vector<std::string> found;
  bool held = false;
  int passes = 0;

 private:
  class Query : public platform::MetadataQuery {
   public:
    explicit Query(RunLoopQueries& owner) : owner_(owner) {}
    ~Query() override { std::erase(owner_.waiting_, this); }
    void setPredicate(const platform::Predicate&) override {}
    bool startQuery() override {
      ++owner_.passes;
      const int pass = ++pass_;
      if (owner_.held) {
        owner_.waiting_.push_back(this);
      } else {
        owner_.runLoop_.perform([this, pass] {
          if (pass == pass_) post();
        });
      }
      return true;
    }
    void disableUpdates() override {}
    std::vector<platform::MetadataItem> results() const override {
      std::vector<platform::MetadataItem> items;
      for (const std::string& path : owner_.found) {
        items.emplace_back(std::map<std::string, std::string, std::less<>>{{"kMDItemPath", path}});
      }
      return items;
    }
    void stopQuery() override { ++pass_; }
    void post() { owner_.center_.postNotification({kFinished, this}); }

   private:
    RunLoopQueries& owner_;
    int pass_ = 0;
  };

  platform::NotificationCenter& center_;
  platform::RunLoop& runLoop_;
  std::vector<Query*> waiting_;
};

// A scratch volume with installations in its Applications folder and elsewhere, and a pane bundle
// whose resources are the shipped ones.
class GuiWizardTest : public ::testing::Test {
 protected:
  GuiWizardTest() {
    tree.folder("volume/Applications").folder("bundle/Contents");
    EXPECT_TRUE(QFile::link(INSTALLPANE_PANE_RESOURCES, at("bundle/Contents/Resources")));
  }

  QString root() const { return QString::fromStdString(tree.root()); }
  QString at(const QString& relative) const { return root() + "/" + relative; }
  std::string volume() const { return at("volume").toStdString(); }
  std::string onVolume(const std::string& relative) const { return volume() + "/" + relative; }

  // An application bundle on the volume, with its Info.plist and PkgInfo.
  std::string install(const std::string& relative, const tests::BundleContents& contents = {}) {
    tree.bundle("volume/" + relative, contents);
    return onVolume(relative);
  }

  static std::string folderOf(const std::string& bundle) {
    return platform::installationFolder(bundle);
  }

  // The pane and the window, as `installpane run --ui gui` builds them.
  void start() {
    section.installerState().setTargetVolumePath(volume());
    pane = std::make_unique<InDesignCC2014>(
        services(), std::make_unique<platform::LprojPaneBundle>(at("bundle").toStdString(),
                                                                std::vector<std::string>{"en"}));
    auto created = GuiWizard::create(*pane, section, at("bundle").toStdString(),
                                     {alerts, openPanels, &queries});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<GuiWizard>>(created))
        << std::get<std::string>(created);
    gui = std::move(std::get<std::unique_ptr<GuiWizard>>(created));
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  platform::PaneServices services() {
    return {section, center, queries, reader, alerts, openPanels, fileSystem, catalogInfo, log};
  }

  WizardWindow& window() { return gui->window(); }
  QComboBox& combo() { return *gui->view().installations().widget(); }
  QPushButton& browse() { return *gui->view().browseButton().widget(); }
  QLineEdit& folderField() {
    return *gui->view().widget()->findChild<QLineEdit*>("mPathOfSelectedApp");
  }
  QStringList items() {
    QStringList texts;
    for (int i = 0; i < combo().count(); ++i) texts.append(combo().itemText(i));
    return texts;
  }

  // Continue into the pane's step and wait until its discovery pass has ended.
  void enterPane() {
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);
    ASSERT_EQ(gui->wizard().step(), Wizard::Step::kPane);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 5000));
  }

  // Answers the next open panels by typing the path into the location field, or cancels.
  void answerPanels(std::optional<std::string> path) { panelAnswer = std::move(path); }

  // Clicks Browse and returns when the panel and any alert have been answered.
  void clickBrowse() { QTest::mouseClick(&browse(), Qt::LeftButton); }

  // Records each alert and dismisses it with Return.
  void recordAlert(QWidget& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
    QStringList buttons;
    for (QAbstractButton* button : box->buttons()) buttons.append(button->text());
    alertsSeen.push_back(
        {box->windowTitle(), box->informativeText(), buttons, box->defaultButton() != nullptr});
    QTest::keyClick(&dialog, Qt::Key_Return);
  }

  static platform::StderrSystemLog::Options logTo(std::ostream& stream) {
    platform::StderrSystemLog::Options options;
    options.stream = &stream;
    return options;
  }

  static std::optional<std::string> readLink(const std::string& path) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length < 0) return std::nullopt;
    return std::string(target, static_cast<std::size_t>(length));
  }

  struct Alert {
    QString title;
    QString message;
    QStringList buttons;
    bool hasDefault;
  };

  static constexpr const char* kInstalled =
      "Applications/Adobe InDesign CC 2014/Adobe InDesign CC 2014.app";

  tests::BundleTree tree;
  HostSection section{std::nullopt};
  testing::PlainNotificationCenter center;
  QtRunLoop runLoop;
  RunLoopQueries platformQueries{center, runLoop};
  WatchedMetadataQueries queries{platformQueries, center};
  platform::DiskBundleReader reader;
  QtAlertPanel alerts;
  std::optional<std::string> panelAnswer;
  QString panelStartedIn;
  QtOpenPanels openPanels{nullptr, [this](BundleOpenDialog& dialog) {
                            panelStartedIn = dialog.directory();
                            dialog.show();
                            if (!panelAnswer) {
                              dialog.reject();
                            } else {
                              dialog.locationEdit()->selectAll();
                              QTest::keyClicks(dialog.locationEdit(),
                                               QString::fromStdString(*panelAnswer));
                              QTest::keyClick(dialog.locationEdit(), Qt::Key_Return);
                            }
                            return dialog.result();
                          }};
  platform::PosixFileSystem fileSystem;
  platform::XattrCatalogInfo catalogInfo;
  std::ostringstream logged;
  platform::StderrSystemLog log{logTo(logged)};
  std::vector<Alert> alertsSeen;
  testing::ModalAnswerer answerer{[this](QWidget& dialog) { recordAlert(dialog); }};
  std::unique_ptr<InDesignCC2014> pane;
  std::unique_ptr<GuiWizard> gui;
};

TEST_F(GuiWizardTest, StartsOnTheIntroductionWithTheDestination) {
  start();
  EXPECT_EQ(gui->wizard().step(), Wizard::Step::kIntroduction);
  EXPECT_EQ(window().titleLabel()->text(), "Introduction");
  EXPECT_EQ(window().destinationEdit()->text().toStdString(), volume());
  EXPECT_FALSE(window().backButton()->isEnabled());
  EXPECT_TRUE(window().stepLabel(Wizard::Step::kIntroduction)->font().bold());
  EXPECT_FALSE(window().stepLabel(Wizard::Step::kPane)->font().bold());
  // The pane's step is named by the pane, and its title made the list a plain drop-down.
  EXPECT_THAT(window().stepLabel(Wizard::Step::kPane)->text().toStdString(),
              ::testing::HasSubstr("Choose the InDesign CC 2014 installation"));
  EXPECT_FALSE(combo().isEditable());
  EXPECT_EQ(browse().text(), "Browse…");
}

TEST_F(GuiWizardTest, DiscoveryShowsActivityUntilItsFinishComesThroughTheEventLoop) {
  const std::string installed = install(kInstalled);
  platformQueries.found = {installed};
  platformQueries.held = true;
  start();

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(window().titleLabel()->text(), "Choose the InDesign CC 2014 installation");
  EXPECT_TRUE(window().stepLabel(Wizard::Step::kPane)->font().bold());
  EXPECT_TRUE(window().isGathering());
  EXPECT_TRUE(window().activityIndicator()->isVisible());
  EXPECT_EQ(combo().count(), 0);

  platformQueries.release();
  EXPECT_FALSE(window().isGathering());
  EXPECT_FALSE(window().activityIndicator()->isVisible());
  EXPECT_THAT(items(), ElementsAre("InDesign CC 2014"));
  EXPECT_EQ(combo().currentIndex(), 0);
  EXPECT_EQ(folderField().text().toStdString(), folderOf(installed));
  EXPECT_EQ(combo().toolTip().toStdString(), folderOf(installed));
  EXPECT_EQ(section.sharedDictionary().valueForKey("PPATH"), folderOf(installed));
  // The first control of the step has the focus.
  EXPECT_EQ(QApplication::focusWidget(), &combo());
}

TEST_F(GuiWizardTest, TheUsersChoiceShowsItsFolder) {
  const std::string first = install(kInstalled);
  const std::string second = install("Applications/Copy/Adobe InDesign CC 2014.app");
  platformQueries.found = {first, second};
  start();
  enterPane();
  ASSERT_THAT(items(), ElementsAre("InDesign CC 2014", "InDesign CC 2014 (1)"));

  combo().setFocus();
  QTest::keyClick(&combo(), Qt::Key_Down);

  EXPECT_EQ(combo().currentIndex(), 1);
  EXPECT_EQ(folderField().text().toStdString(), folderOf(second));
  EXPECT_EQ(combo().toolTip().toStdString(), folderOf(second));
  // "PPATH" follows the choice only when the step is left.
  EXPECT_EQ(section.sharedDictionary().valueForKey("PPATH"), folderOf(first));
}

TEST_F(GuiWizardTest, BrowsingAddsTheApplicationChosenInTheDialog) {
  const std::string installed = install(kInstalled);
  const std::string elsewhere = install("Other/Adobe InDesign CC 2014.app");
  platformQueries.found = {installed};
  start();
  enterPane();

  answerPanels(elsewhere);
  clickBrowse();

  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(panelStartedIn.toStdString(), onVolume("Applications"));
  EXPECT_THAT(items(), ElementsAre("InDesign CC 2014", "InDesign CC 2014 (1)"));
  EXPECT_EQ(combo().currentIndex(), 1);
  EXPECT_EQ(folderField().text().toStdString(), onVolume("Other"));
}

TEST_F(GuiWizardTest, ARefusedBrowseShowsOneAlertWithOneButtonAndChangesNothing) {
  const std::string installed = install(kInstalled);
  const std::string editor = install("Other/TextEdit.app", {.identifier = "com.apple.TextEdit"});
  const std::string again = install("Applications/Adobe InDesign CC 2014/Second.app");
  platformQueries.found = {installed};
  start();
  enterPane();

  struct Refusal {
    std::string chosen;
    const char* title;
    const char* message;
  };
  for (const Refusal& refusal :
       {Refusal{editor, "Error",
                "The item you chose is not InDesign CC 2014. Choose the InDesign CC 2014 "
                "application."},
        Refusal{again, "Warning",
                "This InDesign CC 2014 installation is already in the list. Choose it there."}}) {
    alertsSeen.clear();
    answerPanels(refusal.chosen);
    clickBrowse();

    ASSERT_EQ(alertsSeen.size(), 1u) << refusal.chosen;
    EXPECT_EQ(alertsSeen[0].title, refusal.title);
    EXPECT_EQ(alertsSeen[0].message, refusal.message);
    EXPECT_EQ(alertsSeen[0].buttons.size(), 1);
    EXPECT_TRUE(alertsSeen[0].hasDefault);
    EXPECT_THAT(items(), ElementsAre("InDesign CC 2014"));
    EXPECT_EQ(folderField().text().toStdString(), folderOf(installed));
  }
}

TEST_F(GuiWizardTest, ACancelledBrowseShowsNothingAndChangesNothing) {
  platformQueries.found = {install(kInstalled)};
  start();
  enterPane();
  answerPanels(std::nullopt);
  clickBrowse();
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_THAT(items(), ElementsAre("InDesign CC 2014"));
}

TEST_F(GuiWizardTest, WithNothingToChooseContinueIsRefusedWithAnAlert) {
  start();
  enterPane();
  ASSERT_EQ(combo().count(), 0);

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);

  ASSERT_EQ(alertsSeen.size(), 1u);
  EXPECT_EQ(alertsSeen[0].title, "Error");
  EXPECT_EQ(alertsSeen[0].message,
            "No InDesign CC 2014 installation was found. Click Browse to locate the application.");
  EXPECT_EQ(alertsSeen[0].buttons.size(), 1);
  EXPECT_EQ(gui->wizard().step(), Wizard::Step::kPane);
  EXPECT_FALSE(readLink(onVolume("private/tmp/InDesignCC2014")));
}

TEST_F(GuiWizardTest, EnterLeavesForwardMakingTheLinkAndTheSummaryShowsIt) {
  const std::string installed = install(kInstalled);
  platformQueries.found = {installed};
  start();
  enterPane();
  QSignalSpy finished(&window(), &WizardWindow::finished);

  QTest::keyClick(&combo(), Qt::Key_Return);
  ASSERT_TRUE(
      QTest::qWaitFor([this] { return gui->wizard().step() == Wizard::Step::kSummary; }, 2000));

  const std::string link = onVolume("private/tmp/InDesignCC2014");
  EXPECT_EQ(readLink(link), folderOf(installed));
  EXPECT_EQ(window().titleLabel()->text(), "Summary");
  EXPECT_EQ(window().chosenFolderField()->text().toStdString(), folderOf(installed));
  EXPECT_EQ(window().linkPathField()->text().toStdString(), link);
  EXPECT_EQ(window().linkTargetField()->text().toStdString(), folderOf(installed));
  EXPECT_EQ(window().continueButton()->text(), "Finish");
  EXPECT_TRUE(window().backButton()->isEnabled());

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->wizard().step(), Wizard::Step::kFinished);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(window().isVisible());
}

TEST_F(GuiWizardTest, AChangedDestinationIsSearchedOnEnteringThePane) {
  // Nothing found by the search: the pane scans the destination's Applications folder.
  const std::string installed = install(kInstalled);
  start();
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), at("elsewhere"));
  QDir(root()).mkpath("elsewhere/Applications");
  enterPane();
  EXPECT_EQ(gui->wizard().destination(), at("elsewhere").toStdString());
  EXPECT_EQ(combo().count(), 0);

  QTest::mouseClick(window().backButton(), Qt::LeftButton);
  ASSERT_EQ(gui->wizard().step(), Wizard::Step::kIntroduction);
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), QString::fromStdString(volume()));
  enterPane();
  EXPECT_THAT(items(), ElementsAre("InDesign CC 2014"));
  EXPECT_EQ(folderField().text().toStdString(), folderOf(installed));
  EXPECT_EQ(platformQueries.passes, 2);
}

TEST_F(GuiWizardTest, TabGoesThroughThePaneThenTheButtons) {
  platformQueries.found = {install(kInstalled)};
  start();
  enterPane();
  ASSERT_EQ(QApplication::focusWidget(), &combo());
  std::vector<QWidget*> order;
  for (int i = 0; i < 4; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget());
  }
  EXPECT_THAT(order, ElementsAre(&browse(), &folderField(), window().backButton(),
                                 window().continueButton()));
}

TEST_F(GuiWizardTest, RunGivesZeroAtTheEndAndOneWhenTheWindowIsClosed) {
  platformQueries.found = {install(kInstalled)};
  start();
  QTimer::singleShot(0, &window(), [this] {
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);
    (void)QTest::qWaitFor([this] { return !window().isGathering(); }, 5000);
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  });
  EXPECT_EQ(gui->run(), 0);
  EXPECT_EQ(gui->wizard().step(), Wizard::Step::kFinished);

  gui.reset();
  start();
  QTimer::singleShot(0, &window(), [this] { window().close(); });
  EXPECT_EQ(gui->run(), 1);
}

TEST_F(GuiWizardTest, AViewThatCannotBeLoadedIsReported) {
  QFile::remove(at("bundle/Contents/Resources"));
  QDir(root()).mkpath("bundle/Contents/Resources");
  pane = std::make_unique<InDesignCC2014>(services(), std::make_unique<testing::EmptyBundle>());
  std::ostringstream errors;
  EXPECT_EQ(runGuiWizard(*pane, section, at("bundle").toStdString(), {alerts, openPanels, &queries},
                         errors),
            1);
  EXPECT_THAT(errors.str(), ::testing::StartsWith("installpane: cannot read the view description"));
}

}  // namespace
}  // namespace host::gui
