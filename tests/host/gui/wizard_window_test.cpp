// The desktop window driven as a person drives it: the pane loaded from the bundle the build
// makes, our platform services on a scratch volume (the search on its own threads, its finish
// served from Qt's event loop), and the Qt dialogs answered from the screen.
#include "host/gui/wizard_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <sstream>

#include "host/gui/gui_wizard.h"
#include "host/gui/installation_item_delegate.h"
#include "host/gui/ui_text.h"
#include "host/session/browse_paths.h"
#include "host/session/destination.h"
#include "host/session/exit_status.h"
#include "host/session/messages.h"
#include "host/session/wizard.h"
#include "tests/host/gui/modal_answer.h"
#include "tests/host/gui/qt_printers.h"
#include "tests/host/gui/shown_path.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/entry_facts.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/hostile_lists.h"
#include "tests/support/target.h"

namespace host::gui {
namespace {

namespace profile = tests::profile;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A scratch volume, where the search looks, and a folder elsewhere that only browsing reaches.
class GuiWizardTest : public ::testing::Test {
 protected:
  GuiWizardTest() {
    tree.folder("volume/Applications").folder("elsewhere");
    options.target = namedFolder(volume()).folder;
    options.searchRoots = {volume()};
    options.bundlePath = PANE_BUNDLE;
  }

  std::string volume() const { return tree.path("volume"); }
  std::string onVolume(const std::string& relative) const { return volume() + "/" + relative; }

  // An application bundle in the tree, with its Info.plist and PkgInfo.
  std::string install(const std::string& relative, const tests::BundleContents& contents = {}) {
    tree.bundle(relative, contents);
    return tree.path(relative);
  }

  static std::string folderOf(const std::string& bundle) {
    return platform::installationFolder(bundle);
  }

  // The pane and the window, as `installpane run --ui gui` opens them.
  void start() {
    GuiWizard::Opened opened =
        GuiWizard::open(options, [this](BundleOpenDialog& dialog) { return answerPanel(dialog); });
    ASSERT_TRUE(opened.gui) << opened.error;
    gui = std::move(opened.gui);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  }

  WizardWindow& window() { return gui->window(); }
  QComboBox& combo() { return *gui->form().installations().widget(); }
  QPushButton& browse() { return *gui->form().browseButton().widget(); }
  QLineEdit& folderField() {
    return *gui->form().widget()->findChild<QLineEdit*>("mPathOfSelectedApp");
  }
  std::vector<std::string> items() {
    std::vector<std::string> texts;
    for (int i = 0; i < combo().count(); ++i) texts.push_back(combo().itemText(i).toStdString());
    return texts;
  }

  // Continue into the pane's step and wait until its discovery pass has ended.
  void enterPane() {
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);
    ASSERT_EQ(gui->session().step(), Wizard::Step::kPane);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
  }

  // The next open panels are answered by typing path into their location field and pressing
  // Return, or cancelled when there is none.
  void answerPanels(std::optional<std::string> path) { panelAnswer = std::move(path); }

  int answerPanel(BundleOpenDialog& dialog) {
    panelStartedIn = dialog.directory();
    if (execPanel) return dialog.exec();
    dialog.show();
    if (!panelAnswer) {
      dialog.reject();
    } else {
      dialog.locationEdit()->selectAll();
      QTest::keyClicks(dialog.locationEdit(), QString::fromStdString(*panelAnswer));
      QTest::keyClick(dialog.locationEdit(), Qt::Key_Return);
    }
    return dialog.result();
  }

  // Returns when the panel and any alert have been answered.
  void clickBrowse() { QTest::mouseClick(&browse(), Qt::LeftButton); }

  struct Alert {
    QString title;
    QString message;
    QStringList buttons;
    bool hasDefault;
    QString text;  // the line above the message
    QString defaultButton;
    QString textAsDrawn;  // that line as Qt draws it: as markup, unless it is told it is none
  };

  // Records each alert and dismisses it with Return, or as answerAlert says; another modal dialog
  // goes to otherDialog.
  void recordAlert(QWidget& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (!box && otherDialog) return otherDialog(dialog);
    ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
    if (leaveAlertOpen && leaveAlertOpen()) return;
    QStringList buttons;
    for (QAbstractButton* button : box->buttons()) buttons.append(button->text());
    alertsSeen.push_back(
        {box->windowTitle(), box->informativeText(), buttons, box->defaultButton() != nullptr,
         box->text(), box->defaultButton() ? box->defaultButton()->text() : QString(),
         box->textFormat() == Qt::PlainText ? box->text() : testing::toolTipAsShown(box->text())});
    if (answerAlert) return answerAlert(*box);
    QTest::keyClick(&dialog, Qt::Key_Return);
  }

  inline static const std::string kInstalled =
      "volume/Applications/" + profile::folderName() + "/" + profile::folderName() + ".app";

  tests::BundleTree tree;
  SessionOptions options;
  std::optional<std::string> panelAnswer;
  // The open panel is left to whoever answers modal dialogs.
  bool execPanel = false;
  QString panelStartedIn;
  std::vector<Alert> alertsSeen;
  std::function<void(QWidget&)> otherDialog;
  std::function<void(QMessageBox&)> answerAlert;
  // Called each time an alert is seen; while it answers true, the alert is left unanswered.
  std::function<bool()> leaveAlertOpen;
  testing::ModalAnswerer answerer{[this](QWidget& dialog) { recordAlert(dialog); }};
  std::unique_ptr<GuiWizard> gui;
};

TEST_F(GuiWizardTest, StartsOnTheIntroductionWithTheDestination) {
  start();
  EXPECT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
  EXPECT_EQ(window().titleLabel()->text(), "Introduction");
  EXPECT_EQ(window().destinationEdit()->text().toStdString(), volume());
  EXPECT_FALSE(window().backButton()->isEnabled());
  EXPECT_TRUE(window().stepLabel(Wizard::Step::kIntroduction)->font().bold());
  EXPECT_FALSE(window().stepLabel(Wizard::Step::kPane)->font().bold());
  // The pane's step is named by the pane, and its title made the list a plain drop-down.
  EXPECT_THAT(window().stepLabel(Wizard::Step::kPane)->text().toStdString(),
              ::testing::HasSubstr("Choose the " + profile::name() + " installation"));
  EXPECT_FALSE(combo().isEditable());
  EXPECT_EQ(browse().text(), "Browse…");
}

// A destination whose name is not UTF-8 is shown as the terminal shows it, and the field reads what
// it shows back as the folder's bytes: Continue keeps that folder.
TEST_F(GuiWizardTest, ADestinationIsShownAsTheTerminalShowsItAndReadBack) {
  tree.folder("Vol\xff/Applications");
  options.target = namedFolder(tree.path("Vol\xff")).folder;
  ASSERT_TRUE(options.target);
  start();
  EXPECT_EQ(window().destinationEdit()->text().toStdString(), tree.path("Vol\\377"));
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  EXPECT_EQ(gui->session().destination(), tree.path("Vol\xff"));
}

TEST_F(GuiWizardTest, DiscoveryShowsActivityUntilItsFinishComesThroughTheEventLoop) {
  const std::string installed = install(kInstalled);
  start();

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(window().titleLabel()->text().toStdString(),
            "Choose the " + profile::name() + " installation");
  EXPECT_TRUE(window().stepLabel(Wizard::Step::kPane)->font().bold());
  // The finish can reach the pane only once Qt's event loop runs again.
  EXPECT_TRUE(window().isGathering());
  EXPECT_TRUE(window().activityIndicator()->isVisible());
  EXPECT_EQ(combo().count(), 0);

  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
  EXPECT_FALSE(window().activityIndicator()->isVisible());
  EXPECT_EQ(gui->session().queryStarts(), 1);
  EXPECT_THAT(items(), ElementsAre(profile::name()));
  EXPECT_EQ(combo().currentIndex(), 0);
  EXPECT_EQ(testing::shownPath(folderField()), folderOf(installed));
  EXPECT_EQ(testing::toolTipAsShown(combo().toolTip()).toStdString(), folderOf(installed));
  EXPECT_EQ(gui->session().chosenFolder(), folderOf(installed));
  // The first control of the step has the focus.
  EXPECT_EQ(QApplication::focusWidget(), &combo());
}

TEST_F(GuiWizardTest, TheUsersChoiceShowsItsFolder) {
  const std::string first = install(kInstalled);
  const std::string second = install("volume/Applications/Copy/" + profile::folderName() + ".app");
  start();
  enterPane();
  ASSERT_THAT(items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  const std::vector<std::string> folders = gui->session().list().folders;
  ASSERT_EQ(folders.size(), 2u);

  combo().setFocus();
  QTest::keyClick(&combo(), Qt::Key_Down);

  EXPECT_EQ(combo().currentIndex(), 1);
  EXPECT_EQ(testing::shownPath(folderField()), folders[1]);
  EXPECT_EQ(testing::toolTipAsShown(combo().toolTip()).toStdString(), folders[1]);
  // "PPATH" follows the choice only when the step is left.
  EXPECT_EQ(gui->session().chosenFolder(), folders[0]);
}

// At the window's smallest the title took one cut line and Browse… lay over the drop-down's arrow.
TEST_F(GuiWizardTest, AtItsMinimumSizeTheTitleAndControlsStayWhole) {
  install(kInstalled);
  start();
  enterPane();
  window().resize(window().minimumSize());
  QTest::qWait(50);

  const QLabel* title = nullptr;
  for (const QLabel* label : window().findChildren<QLabel*>()) {
    if (label->accessibleName() == uiText("Step title")) title = label;
  }
  ASSERT_NE(title, nullptr);
  EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "the title is cut";
  EXPECT_GE(title->width(), title->minimumSizeHint().width());
  const QRect comboBox(combo().mapTo(&window(), QPoint(0, 0)), combo().size());
  const QRect browseButton(browse().mapTo(&window(), QPoint(0, 0)), browse().size());
  EXPECT_LE(comboBox.right(), browseButton.left()) << "Browse… lies over the drop-down";
  EXPECT_GE(combo().width(), combo().minimumSizeHint().width());
}

TEST_F(GuiWizardTest, TheDropDownShowsEachEntrysFolderUnderItsName) {
  install(kInstalled);
  install("volume/Applications/Copy/" + profile::folderName() + ".app");
  const std::string elsewhere = install("elsewhere/" + profile::folderName() + ".app");
  start();
  enterPane();
  answerPanels(elsewhere);
  clickBrowse();
  const std::vector<std::string> folders = gui->session().list().folders;
  ASSERT_EQ(folders.size(), 3u);

  // The items stay the pane's names; each carries its folder, whole in its tooltip.
  EXPECT_THAT(items(),
              ElementsAre(profile::name(), profile::name() + " (1)", profile::name() + " (2)"));
  for (int i = 0; i < 3; ++i) {
    const std::string folder = folders[static_cast<std::size_t>(i)];
    EXPECT_EQ(combo().itemData(i, kInstallationFolderRole).toString().toStdString(), folder);
    EXPECT_EQ(
        testing::toolTipAsShown(combo().itemData(i, Qt::ToolTipRole).toString()).toStdString(),
        folder);
  }
  // The open list gives each item a second line for its folder, elided in the middle.
  QAbstractItemView& list = *combo().view();
  QStyleOptionViewItem option;
  option.initFrom(&list);
  const QModelIndex first = list.model()->index(0, 0);
  EXPECT_GE(list.itemDelegate()->sizeHint(option, first).height(),
            2 * QFontMetrics(option.font).height());
  const QString line = InstallationItemDelegate::folderLine(option, first, 120);
  EXPECT_TRUE(line.contains(QStringLiteral("…"))) << line.toStdString();
  EXPECT_TRUE(QString::fromStdString(folders[0]).endsWith(line.mid(line.indexOf("…") + 1)));
}

// A folder named as markup, which sorts first and is selected, and two whose names differ only in a
// byte that is not UTF-8: the drop-down's second lines and tooltips, the folder field and the
// summary show each as plain text, as the terminal shows it, and apart from the others.
TEST_F(GuiWizardTest, NamesAreShownAsPlainTextAndAsTheTerminalShowsThem) {
  install("volume/Applications/<span><!--x-->" + profile::folderName() + "/InDesign.app");
  install("volume/Applications/" + profile::folderName() + "/InDesign.app");
  install("volume/Applications/Acme\xfe/InDesign.app");
  install("volume/Applications/Acme\xff/InDesign.app");
  start();
  enterPane();
  const std::vector<std::string> shown = {
      onVolume("Applications/<span><!--x-->" + profile::folderName()),
      onVolume("Applications/" + profile::folderName()), onVolume("Applications/Acme\\376"),
      onVolume("Applications/Acme\\377")};
  ASSERT_EQ(combo().count(), 4);
  for (int i = 0; i < 4; ++i) {
    const std::string& folder = shown[static_cast<std::size_t>(i)];
    EXPECT_EQ(combo().itemData(i, kInstallationFolderRole).toString().toStdString(), folder);
    EXPECT_EQ(
        testing::toolTipAsShown(combo().itemData(i, Qt::ToolTipRole).toString()).toStdString(),
        folder);
  }
  EXPECT_EQ(testing::shownPath(folderField()), shown[0]);
  EXPECT_EQ(testing::toolTipAsShown(combo().toolTip()).toStdString(), shown[0]);

  combo().setFocus();
  QTest::keyClick(&combo(), Qt::Key_End);
  ASSERT_EQ(combo().currentIndex(), 3);
  EXPECT_EQ(testing::shownPath(folderField()), shown[3]);
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kSummary);
  EXPECT_EQ(testing::shownPath(*window().chosenFolderField()), shown[3]);
  EXPECT_EQ(testing::shownPath(*window().linkTargetField()), shown[3]);
  // What was handed over is the folder itself, by its bytes.
  EXPECT_EQ(tests::linkTarget(onVolume("private/tmp/" + profile::className())),
            onVolume("Applications/Acme\xff"));
}

// Continue clicked while the search runs waits for it and then shows the list: nothing is handed
// off that the person has not seen; a second Continue goes on.
TEST_F(GuiWizardTest, ContinueWhileGatheringWaitsWithTheProgressShownThenShowsTheList) {
  const std::string installed = install(kInstalled);
  for (int i = 0; i < 30; ++i) tree.folder("volume/filler/" + std::to_string(i));
  start();
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  ASSERT_TRUE(window().isGathering());
  // The pass's finish comes only through the event loop, so this click meets it still gathering.
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  EXPECT_TRUE(window().isWaitingToContinue());
  EXPECT_FALSE(window().continueButton()->isEnabled());

  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isWaitingToContinue(); }, 10000));
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  EXPECT_FALSE(window().isGathering());
  EXPECT_TRUE(window().continueButton()->isEnabled());
  EXPECT_EQ(gui->session().chosenFolder(), folderOf(installed));
  EXPECT_FALSE(gui->session().handOffAnswer().trusted());

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kSummary);
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(testing::shownPath(*window().chosenFolderField()), folderOf(installed));
  EXPECT_TRUE(window().continueButton()->isEnabled());
}

TEST_F(GuiWizardTest, TheBarCountsTheFoldersLookedAt) {
  install(kInstalled);
  start();
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  ASSERT_TRUE(window().isGathering());
  window().showProgress({.gathering = true, .foldersLookedAt = 1234});
  EXPECT_TRUE(window().activityLabel()->text().contains(QLocale().toString(1234)))
      << window().activityLabel()->text().toStdString();
  // The count the host's search keeps is what the bar shows while the pass runs.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
  EXPECT_GE(gui->session().progress().foldersLookedAt,
            3u);  // the volume, Applications, the copy's folder
}

TEST_F(GuiWizardTest, RightToLeftTheStepsAreOnTheRight) {
  install(kInstalled);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  start();
  enterPane();
  const QPoint steps = window().stepLabel(Wizard::Step::kPane)->mapTo(&window(), QPoint(0, 0));
  const QPoint combo = this->combo().mapTo(&window(), QPoint(0, 0));
  EXPECT_GT(steps.x(), combo.x());
  EXPECT_LT(window().continueButton()->mapTo(&window(), QPoint(0, 0)).x(),
            window().backButton()->mapTo(&window(), QPoint(0, 0)).x());
  QApplication::setLayoutDirection(Qt::LeftToRight);
}

TEST_F(GuiWizardTest, BrowsingAddsTheApplicationChosenInTheDialog) {
  install(kInstalled);
  const std::string elsewhere = install("elsewhere/" + profile::folderName() + ".app");
  start();
  enterPane();

  answerPanels(elsewhere);
  clickBrowse();

  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(panelStartedIn.toStdString(), onVolume("Applications"));
  EXPECT_THAT(items(), ElementsAre(profile::name(), profile::name() + " (1)"));
  EXPECT_EQ(combo().currentIndex(), 1);
  EXPECT_EQ(testing::shownPath(folderField()), tree.path("elsewhere"));
}

// lnk leads to elsewhere/deep, out of the search's way, so the bundle typed as lnk/../X.app is
// the one in elsewhere: that folder is listed, handed over and read back, as the terminal gives it.
TEST_F(GuiWizardTest, BrowsingThroughALinksDotDotHandsOverTheFolderThatHoldsTheBundle) {
  install(kInstalled);
  install("elsewhere/X.app");
  tree.folder("elsewhere/deep").link("volume/Applications/lnk", "../../elsewhere/deep");
  start();
  enterPane();

  answerPanels("lnk/../X.app");
  clickBrowse();

  const std::string holder = tree.path("elsewhere");
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(testing::shownPath(folderField()), holder);
  EXPECT_EQ(holder, platform::installationFolder(
                        host::browsedPath("lnk/../X.app", onVolume("Applications"))));
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kSummary);
  EXPECT_EQ(tests::linkTarget(onVolume("private/tmp/" + profile::className())), holder);
  EXPECT_EQ(testing::shownPath(*window().linkTargetField()), holder);
  EXPECT_EQ(window().linkTrustField()->text(), "trusted");
}

TEST_F(GuiWizardTest, ARefusedBrowseShowsOneAlertWithOneButtonAndChangesNothing) {
  const std::string installed = install(kInstalled);
  const std::string editor =
      install("elsewhere/TextEdit.app", {.identifier = "com.apple.TextEdit"});
  const std::string again = install("volume/Applications/" + profile::folderName() + "/Second.app");
  start();
  enterPane();
  const std::vector<std::string> listed = items();

  struct Refusal {
    std::string chosen;
    const char* title;
    std::string message;
  };
  for (const Refusal& refusal :
       {Refusal{editor, "Error",
                "The item you chose is not " + profile::name() + ". Choose the " + profile::name() +
                    " application."},
        Refusal{again, "Warning",
                "This " + profile::name() +
                    " installation is already in the list. Choose it there."}}) {
    alertsSeen.clear();
    answerPanels(refusal.chosen);
    clickBrowse();

    ASSERT_EQ(alertsSeen.size(), 1u) << refusal.chosen;
    EXPECT_EQ(alertsSeen[0].title, refusal.title);
    EXPECT_EQ(alertsSeen[0].message.toStdString(), refusal.message);
    EXPECT_EQ(alertsSeen[0].buttons.size(), 1);
    EXPECT_TRUE(alertsSeen[0].hasDefault);
    EXPECT_EQ(items(), listed);
    EXPECT_EQ(testing::shownPath(folderField()), folderOf(installed));
  }
}

TEST_F(GuiWizardTest, ACancelledBrowseShowsNothingAndChangesNothing) {
  install(kInstalled);
  start();
  enterPane();
  answerPanels(std::nullopt);
  clickBrowse();
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_THAT(items(), ElementsAre(profile::name()));
}

TEST_F(GuiWizardTest, WithNothingToChooseContinueIsRefusedWithAnAlert) {
  start();
  enterPane();
  ASSERT_EQ(combo().count(), 0);

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);

  ASSERT_EQ(alertsSeen.size(), 1u);
  EXPECT_EQ(alertsSeen[0].title, "Error");
  EXPECT_EQ(
      alertsSeen[0].message.toStdString(),
      "No " + profile::name() + " installation was found. Click Browse to locate the application.");
  EXPECT_EQ(alertsSeen[0].buttons.size(), 1);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  EXPECT_FALSE(tests::linkTarget(onVolume("private/tmp/" + profile::className())));
}

// A pane text of megabytes is shown cut to a thousand characters, and at once: the title on its
// step, in the list of steps and in the window's title, and an alert's message. Laid out whole, a
// title of one word of 4 MiB kept the window from answering for 7 s, and one of 4 MiB of
// placeholders for 38 s, after which it crashed.
TEST_F(GuiWizardTest, APaneTextOfMegabytesIsShownCutAndAtOnce) {
  for (const tests::HostileText& hostile : tests::hostilePaneTexts()) {
    for (const std::string key : {"PaneTitle", "ErrorNoAppSelected"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      const tests::BundleTree copies;
      options.bundlePath = tests::paneBundleWith(PANE_BUNDLE, copies.root(), key, hostile.text);
      alertsSeen.clear();
      const auto started = std::chrono::steady_clock::now();
      start();
      enterPane();
      QTest::mouseClick(window().continueButton(), Qt::LeftButton);
      // A fraction of a second; the sanitizers and a loaded machine get their margin.
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));

      ASSERT_EQ(alertsSeen.size(), 1u);
      const QString cut =
          key == "PaneTitle" ? window().titleLabel()->text() : alertsSeen[0].message;
      EXPECT_EQ(cut.size(), 1001);
      EXPECT_TRUE(cut.endsWith(QStringLiteral("…")));
      if (key == "PaneTitle") {
        EXPECT_TRUE(window().stepLabel(Wizard::Step::kPane)->text().endsWith(QStringLiteral("…")));
        EXPECT_LT(window().windowTitle().size(), 1100);
      }
      gui.reset();
    }
  }
}

TEST_F(GuiWizardTest, EnterLeavesForwardMakingTheLinkAndTheSummaryShowsIt) {
  const std::string installed = install(kInstalled);
  start();
  enterPane();
  QSignalSpy finished(&window(), &WizardWindow::finished);

  QTest::keyClick(&combo(), Qt::Key_Return);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kSummary);

  const std::string link = onVolume("private/tmp/" + profile::className());
  EXPECT_EQ(tests::linkTarget(link), folderOf(installed));
  EXPECT_EQ(window().titleLabel()->text(), "Summary");
  EXPECT_EQ(testing::shownPath(*window().chosenFolderField()), folderOf(installed));
  EXPECT_EQ(testing::shownPath(*window().linkPathField()), link);
  EXPECT_EQ(testing::shownPath(*window().linkTargetField()), folderOf(installed));
  EXPECT_EQ(window().linkTrustField()->text(), "trusted");
  EXPECT_EQ(window().continueButton()->text(), "Finish");
  EXPECT_TRUE(window().backButton()->isEnabled());

  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kFinished);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(window().isVisible());
}

TEST_F(GuiWizardTest, AChangedDestinationIsScannedOnEnteringThePane) {
  // The search looks where there is nothing, so the pane scans the destination's Applications.
  tree.folder("index").folder("bare/Applications");
  options.searchRoots = {tree.path("index")};
  const std::string installed = install(kInstalled);
  start();
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), QString::fromStdString(tree.path("bare")));
  enterPane();
  EXPECT_EQ(gui->session().destination(), tree.path("bare"));
  EXPECT_EQ(combo().count(), 0);

  QTest::mouseClick(window().backButton(), Qt::LeftButton);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), QString::fromStdString(volume()));
  enterPane();
  EXPECT_THAT(items(), ElementsAre(profile::name()));
  EXPECT_EQ(testing::shownPath(folderField()), folderOf(installed));
  EXPECT_EQ(gui->session().queryStarts(), 2);
}

// A destination where no folder is is refused with a message, and the user stays to choose again.
TEST_F(GuiWizardTest, ADestinationThatIsNoFolderKeepsTheUserOnTheIntroduction) {
  tree.folder("elsewhere");
  start();
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), QString::fromStdString(tree.path("nowhere")));
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
  EXPECT_EQ(gui->session().destination(), volume());
  ASSERT_EQ(alertsSeen.size(), 1u);
  EXPECT_EQ(alertsSeen[0].title, "Destination");
  EXPECT_EQ(gui->session().queryStarts(), 0);

  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(),
                   QString::fromStdString(tree.path("volume/../elsewhere")));
  enterPane();
  EXPECT_EQ(gui->session().destination(), tree.path("elsewhere"));
}

// The refusal names the destination as typed, never as the markup a folder's name may look like.
TEST_F(GuiWizardTest, ARefusedDestinationIsNamedAsPlainText) {
  tree.folder("elsewhere");
  start();
  const std::string typed = tree.path("<h1><font color=red>Virus found</font></h1>");
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), QString::fromStdString(typed));
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
  ASSERT_EQ(alertsSeen.size(), 1u);
  EXPECT_TRUE(alertsSeen[0].text.contains(QString::fromStdString(typed)))
      << alertsSeen[0].text.toStdString();
  EXPECT_EQ(alertsSeen[0].textAsDrawn, alertsSeen[0].text);
}

// As at the terminal's prompt, a destination the user changed to this computer's own volume, by
// emptying the field or naming the root folder, is taken only once the user says so; a stray
// Return keeps the destination.
TEST_F(GuiWizardTest, ADestinationChangedToThisComputersOwnVolumeIsAskedAbout) {
  struct Case {
    const char* name;
    const char* typed;
    std::function<void(QMessageBox&)> answer;
    bool goesOn;
  };
  const auto press = [](Qt::Key key) {
    return [key](QMessageBox& box) { QTest::keyClick(&box, key); };
  };
  const auto click = [](const char* caption) {
    return [caption](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) {
        if (button->text() == caption) return button->click();
      }
      ADD_FAILURE() << "no button " << caption;
      box.reject();
    };
  };
  for (const Case& c : {Case{"emptied, Return", "", press(Qt::Key_Return), false},
                        Case{"emptied, Escape", "", press(Qt::Key_Escape), false},
                        Case{"the root folder, Return", " / ", press(Qt::Key_Return), false},
                        Case{"emptied, Continue", "", click("Continue"), true},
                        Case{"the root folder, Continue", "/", click("Continue"), true}}) {
    SCOPED_TRACE(c.name);
    gui.reset();
    alertsSeen.clear();
    answerAlert = c.answer;
    start();
    window().destinationEdit()->setFocus();
    window().destinationEdit()->selectAll();
    QTest::keyClick(window().destinationEdit(), Qt::Key_Backspace);
    QTest::keyClicks(window().destinationEdit(), c.typed);
    QTest::mouseClick(window().continueButton(), Qt::LeftButton);

    ASSERT_EQ(alertsSeen.size(), 1u);
    EXPECT_EQ(alertsSeen[0].title, "Destination");
    EXPECT_EQ(alertsSeen[0].text, "The plug-in would go onto this computer's own volume.");
    EXPECT_THAT(alertsSeen[0].buttons, ::testing::UnorderedElementsAre("Continue", "Cancel"));
    EXPECT_EQ(alertsSeen[0].defaultButton, "Cancel");
    if (c.goesOn) {
      EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
      const std::optional<std::string> destination = gui->session().destination();
      EXPECT_TRUE(!destination || *destination == "/") << destination.value_or("");
      ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
    } else {
      EXPECT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
      EXPECT_EQ(gui->session().destination(), volume());
      EXPECT_EQ(gui->session().queryStarts(), 0);
      EXPECT_EQ(window().focusWidget(), window().destinationEdit());
    }
  }
}

// Only what the user changes is asked about: a run started for the own volume, and one that comes
// back to the introduction after the question was answered, go on without a second one.
TEST_F(GuiWizardTest, TheOwnVolumeTheRunAlreadyHasIsNotAskedAboutAgain) {
  options.target.reset();
  options.searchRoots = {volume()};
  start();
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
  EXPECT_THAT(alertsSeen, IsEmpty());

  QTest::mouseClick(window().backButton(), Qt::LeftButton);
  ASSERT_EQ(gui->session().step(), Wizard::Step::kIntroduction);
  QTest::mouseClick(window().continueButton(), Qt::LeftButton);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isGathering(); }, 10000));
  EXPECT_THAT(alertsSeen, IsEmpty());
}

// "~" is the home folder here as at the terminal's prompt, spaces around it aside.
TEST_F(GuiWizardTest, ADestinationTypedFromTheHomeFolderIsReadAsTheTerminalReadsIt) {
  tree.folder("home/Studio");
  const char* home = getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", tree.path("home").c_str(), 1);
  start();
  window().destinationEdit()->clear();
  QTest::keyClicks(window().destinationEdit(), " ~/Studio ");
  enterPane();
  setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(gui->session().destination(), tree.path("home/Studio"));
}

TEST_F(GuiWizardTest, TheDestinationCanBeChosenInAFolderDialog) {
  tree.folder("Volumes/Studio/Applications");
  start();
  int answers = 0;
  otherDialog = [this, &answers](QWidget& dialog) {
    auto* folders = qobject_cast<BundleOpenDialog*>(&dialog);
    ASSERT_NE(folders, nullptr) << dialog.metaObject()->className();
    // One answer only: a dialog that stays open is cancelled, rather than answered forever.
    if (++answers > 1) return folders->reject();
    folders->locationEdit()->selectAll();
    QTest::keyClicks(folders->locationEdit(), QString::fromStdString(tree.path("Volumes/Studio")));
    QTest::keyClick(folders->locationEdit(), Qt::Key_Return);
  };
  auto* choose = window().findChild<QPushButton*>("chooseDestination");
  ASSERT_NE(choose, nullptr);
  QTest::mouseClick(choose, Qt::LeftButton);

  EXPECT_EQ(answers, 1);
  EXPECT_EQ(window().destinationEdit()->text().toStdString(), tree.path("Volumes/Studio"));
  enterPane();
  EXPECT_EQ(gui->session().destination(), tree.path("Volumes/Studio"));
}

TEST_F(GuiWizardTest, TabGoesThroughThePaneThenTheButtons) {
  install(kInstalled);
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

// run tells whether the wizard reached its end; a window closed after the hand-off leaves it
// standing, and the run's status says so, as it says when nothing was handed off.
TEST_F(GuiWizardTest, RunTellsWhetherTheWizardReachedItsEndAndWhetherAHandOffStands) {
  install(kInstalled);
  const auto continues = [this](int times) {
    for (int i = 0; i < times; ++i) {
      QTest::mouseClick(window().continueButton(), Qt::LeftButton);
      if (i == 0) (void)QTest::qWaitFor([this] { return !window().isGathering(); }, 10000);
    }
  };
  const struct {
    const char* name;
    int continued;
    bool closed;
    bool reachedTheEnd;
    Wizard::Step step;
    int status;
  } cases[] = {
      {"finished", 3, false, true, Wizard::Step::kFinished, kExitFinished},
      {"closed on the summary", 2, true, false, Wizard::Step::kSummary, kExitFinished},
      {"closed on the introduction", 0, true, false, Wizard::Step::kIntroduction, kExitCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gui.reset();
    start();
    QTimer::singleShot(0, &window(), [&] {
      continues(c.continued);
      if (c.closed) window().close();
    });
    EXPECT_EQ(gui->run(), c.reachedTheEnd);
    EXPECT_EQ(gui->session().step(), c.step);
    EXPECT_EQ(gui->session().endStatus(), c.status);
  }
}

// A signal ends the run as closing the window does, also while an alert waits for its answer.
TEST_F(GuiWizardTest, ASignalClosesAnOpenAlertAndEndsTheRun) {
  start();
  enterPane();
  ASSERT_EQ(combo().count(), 0);
  int signalPipe[2];
  ASSERT_EQ(::pipe(signalPipe), 0);
  int alertsLeftOpen = 0;
  leaveAlertOpen = [&] {
    // The byte a signal handler writes, once. Still open 5 s later, the alert is answered after
    // all, so that the test fails rather than hangs.
    if (alertsLeftOpen++ == 0) {
      EXPECT_EQ(::write(signalPipe[1], "x", 1), 1);
    }
    return alertsLeftOpen < 500;
  };
  QTimer::singleShot(0, &window(),
                     [this] { QTest::mouseClick(window().continueButton(), Qt::LeftButton); });
  EXPECT_FALSE(gui->run(signalPipe[0]));
  EXPECT_GT(alertsLeftOpen, 0) << "no alert was open when the signal came";
  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(gui->session().step(), Wizard::Step::kPane);
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
}

// A signal is answered while the Browse dialog lists bundles made to block or exhaust the window:
// a FIFO as Info.plist, binary lists nested 100,000 deep and doubling at each of 40 levels.
TEST_F(GuiWizardTest, ASignalClosesTheBrowseDialogWhileItListsHostileBundles) {
  tree.fifo("volume/Applications/Trap.app/Contents/Info.plist")
      .file("volume/Applications/Deep.app/Contents/Info.plist", tests::nestedArrays(100000, 1))
      .file("volume/Applications/Doubled.app/Contents/Info.plist", tests::nestedArrays(40, 2));
  const tests::FifoWatch watch(tree.path("volume/Applications/Trap.app/Contents/Info.plist"));
  start();
  enterPane();
  int signalPipe[2];
  ASSERT_EQ(::pipe(signalPipe), 0);
  execPanel = true;
  bool listed = false;
  int ticksOpen = 0;
  otherDialog = [&](QWidget& dialog) {
    auto* panel = qobject_cast<BundleOpenDialog*>(&dialog);
    ASSERT_NE(panel, nullptr) << dialog.metaObject()->className();
    if (!listed) {
      listed = panel->indexOf(QString::fromStdString(onVolume("Applications/Trap.app"))).isValid();
      if (listed) {
        EXPECT_EQ(::write(signalPipe[1], "x", 1), 1);
      }
    }
    // Still open 5 s after the signal, it is closed after all, so that the test fails, not hangs.
    if (listed && ++ticksOpen == 500) {
      panel->reject();
      window().close();
    }
  };
  QTimer::singleShot(0, &window(), [this] { clickBrowse(); });
  EXPECT_FALSE(gui->run(signalPipe[0]));
  EXPECT_TRUE(listed);
  EXPECT_LT(ticksOpen, 500) << "the dialog outlived the signal";
  EXPECT_FALSE(watch.readerBlocked()) << "the FIFO at Info.plist was opened for reading";
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
}

TEST_F(GuiWizardTest, APaneOrAViewThatCannotBeLoadedIsReportedInOneLine) {
  // A copy of the built bundle without its view description.
  tree.folder("broken");
  const std::string broken = tree.path("broken/" + profile::bundleName());
  std::filesystem::copy(PANE_BUNDLE, broken, std::filesystem::copy_options::recursive);
  std::filesystem::remove(broken + "/Contents/Resources/" + profile::className() + ".ui");
  // A copy whose library makes a pane without the Browse button's outlet.
  tree.folder("lacking");
  const std::string lacking = tree.path("lacking/" + profile::bundleName());
  std::filesystem::copy(PANE_BUNDLE, lacking, std::filesystem::copy_options::recursive);
  std::filesystem::copy_file(OUTLET_LACKING_PANE,
                             lacking + "/Contents/Linux/" + profile::className() + ".so",
                             std::filesystem::copy_options::overwrite_existing);

  struct Case {
    std::string bundle;
    std::string starts;
  };
  for (const Case& c :
       {Case{broken, "installpane run: cannot read the view description \"" + broken +
                         "/Contents/Resources/" + profile::className() + ".ui\""},
        Case{lacking, "installpane run: pane bundle \"" + lacking +
                          "\": its pane lacks an outlet of its view"},
        Case{tree.path("nowhere.bundle"),
             "installpane run: pane bundle \"" + tree.path("nowhere.bundle") + "\": "}}) {
    options.bundlePath = c.bundle;
    std::ostringstream errors;
    EXPECT_EQ(runGuiWizard(options, errors), 2);
    const std::string said = errors.str();
    EXPECT_THAT(said, ::testing::StartsWith(c.starts));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// The window in a language written right to left: its texts from the Arabic catalogue and the
// pane's Arabic table, and its layout mirrored.
class RightToLeftWizardTest : public GuiWizardTest {
 protected:
  void SetUp() override {
    ::setenv("LANGUAGE", "ar", 1);
    ASSERT_EQ(useLanguage(
                  [](const std::string& name) -> std::optional<std::string> {
                    const char* value = std::getenv(name.c_str());
                    return value ? std::optional<std::string>(value) : std::nullopt;
                  },
                  INSTALLPANE_LOCALE_DIR),
              "ar");
  }
  void TearDown() override {
    ::unsetenv("LANGUAGE");
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  }

  int leftEdge(const QWidget& widget) { return widget.mapTo(&window(), QPoint(0, 0)).x(); }
};

TEST_F(RightToLeftWizardTest, ArabicIsLaidOutFromTheRight) {
  install("volume/Applications/InDesign.app");
  start();
  EXPECT_EQ(window().layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(window().continueButton()->text(), QString::fromUtf8("متابعة"));
  EXPECT_EQ(window().backButton()->text(), QString::fromUtf8("رجوع"));
  // Continue, the way forward, stands at the left end, Go Back to its right.
  EXPECT_LT(leftEdge(*window().continueButton()), leftEdge(*window().backButton()));
  QWidget* steps = nullptr;
  for (QWidget* child : window().findChildren<QWidget*>()) {
    if (child->accessibleName() == QString::fromUtf8("الخطوات")) steps = child;
  }
  ASSERT_NE(steps, nullptr);
  EXPECT_GT(leftEdge(*steps), window().width() / 2) << "the steps stand on the right";

  enterPane();
  EXPECT_EQ(browse().text(), QString::fromUtf8("استعراض…"));
  EXPECT_EQ(gui->session().paneTitle(), "اختر تثبيت " + profile::name());
  // The pane's form: its label in the catalogue's Arabic, its field right of the label's left.
  QLabel* label = nullptr;
  for (QLabel* child : gui->form().widget()->findChildren<QLabel*>()) {
    if (child->buddy() == &combo()) label = child;
  }
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromUtf8("&التثبيت:"));
  EXPECT_GT(leftEdge(*label), leftEdge(combo()));
}

// Each name is shown set apart from the Arabic around it, so that "InDesign CC 2014 (1)" keeps
// its number at its end; the pane still gets its own names back, from which it makes the next.
TEST_F(RightToLeftWizardTest, EachNameIsIsolatedAndThePaneKeepsItsOwn) {
  install(kInstalled);
  install("volume/Applications/Copy/" + profile::folderName() + ".app");
  const std::string elsewhere = install("elsewhere/" + profile::folderName() + ".app");
  start();
  enterPane();
  answerPanels(elsewhere);
  clickBrowse();

  EXPECT_THAT(alertsSeen, IsEmpty());
  EXPECT_THAT(gui->form().installations().objectValues(),
              ElementsAre(profile::name(), profile::name() + " (1)", profile::name() + " (2)"));
  ASSERT_EQ(combo().count(), 3);
  const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
  const QString name = QString::fromStdString(profile::name());
  EXPECT_EQ(combo().itemText(0), fsi + name + pdi);
  EXPECT_EQ(combo().itemText(1), fsi + name + " (1)" + pdi);
  EXPECT_EQ(combo().itemText(2), fsi + name + " (2)" + pdi);
  EXPECT_EQ(combo().currentText(), combo().itemText(2));

  // The user's choice of a name is the pane's entry of that name.
  combo().setFocus();
  QTest::keyClick(&combo(), Qt::Key_Up);
  EXPECT_EQ(gui->form().installations().indexOfSelectedItem(), 1);
  EXPECT_EQ(folderField().property("fullText").toString().toStdString(),
            gui->session().list().folders[1]);
}

}  // namespace
}  // namespace host::gui
