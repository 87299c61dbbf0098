#include "host/gui/bundle_open_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "host/browse_paths.h"
#include "host/gui/qt_open_panel.h"
#include "tests/host/gui/modal_answer.h"
#include "tests/host/gui/qt_printers.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A folder with each kind of item the dialog tells apart.
class OpenDialogTree : public ::testing::Test {
 protected:
  OpenDialogTree() {
    makeFile("Acme InDesign CC 2014/Acme InDesign CC 2014.app/Contents/Info.plist");
    QDir(root()).mkpath("Named Only.app");
    makeFile("Packaged/Contents/Info.plist");
    makeFile("Plain Folder/inside.txt");
    makeFile("notes.txt");
    makeFile("Top.app/Contents/Info.plist");
  }

  QString root() const { return QDir::cleanPath(dir_.path()); }
  QString at(const QString& relative) const { return root() + "/" + relative; }

  void makeFile(const QString& relative) {
    const QString path = at(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  static void select(BundleOpenDialog& dialog, const QString& path) {
    const QModelIndex index = dialog.indexOf(path);
    ASSERT_TRUE(index.isValid()) << path.toStdString();
    dialog.itemView()->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // Waits until the view lists path and gives where it is drawn.
  static QRect itemRect(BundleOpenDialog& dialog, const QString& path) {
    QRect rect;
    const bool listed = QTest::qWaitFor(
        [&] {
          rect = dialog.itemView()->visualRect(dialog.indexOf(path));
          return rect.isValid() && !rect.isEmpty();
        },
        5000);
    EXPECT_TRUE(listed) << path.toStdString();
    return rect;
  }

  // A person's double-click: a first click, then the second, which Qt reports as the double one.
  static void doubleClick(BundleOpenDialog& dialog, const QString& path) {
    const QPoint where = itemRect(dialog, path).center();
    QTest::mouseClick(dialog.itemView()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(dialog.itemView()->viewport(), Qt::LeftButton, {}, where);
  }

 private:
  QTemporaryDir dir_;
};

TEST(IsApplicationBundleTest, IsAFolderNamedAppOrHoldingItsInformation) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir(root).mkpath("Lower.app");
  QDir(root).mkpath("Upper.APP");
  QDir(root).mkpath("Info/Contents/Info.plist");  // a folder in place of the file
  QDir(root).mkpath("Packaged/Contents");
  QFile(root + "/Packaged/Contents/Info.plist").open(QIODevice::WriteOnly);
  QFile(root + "/file.app").open(QIODevice::WriteOnly);

  EXPECT_TRUE(isApplicationBundle(QFileInfo(root + "/Lower.app")));
  EXPECT_TRUE(isApplicationBundle(QFileInfo(root + "/Upper.APP")));
  EXPECT_TRUE(isApplicationBundle(QFileInfo(root + "/Packaged")));
  EXPECT_FALSE(isApplicationBundle(QFileInfo(root + "/Info")));
  EXPECT_FALSE(isApplicationBundle(QFileInfo(root + "/file.app")));
  EXPECT_FALSE(isApplicationBundle(QFileInfo(root + "/missing.app")));
}

enum class How { kSelectAndOpen, kTypeAndReturn };

struct OpenCase {
  const char* name;
  const char* item;
  How how;
  bool canChooseFiles;
  bool canChooseDirectories;
  bool chosen;        // else the dialog stays open
  const char* shown;  // the folder shown afterwards, relative to the tree; "" for the tree itself
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class OpeningAnItem : public OpenDialogTree, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpeningAnItem, ChoosesBundlesAndFilesAndEntersPlainFolders) {
  const OpenCase& c = GetParam();
  BundleOpenDialog dialog;
  dialog.setCanChooseFiles(c.canChooseFiles);
  dialog.setCanChooseDirectories(c.canChooseDirectories);
  dialog.setDirectory(root());
  dialog.show();

  if (c.how == How::kSelectAndOpen) {
    select(dialog, at(c.item));
    ASSERT_TRUE(dialog.openButton()->isEnabled());
    dialog.openButton()->click();
  } else {
    dialog.locationEdit()->setFocus();
    dialog.locationEdit()->selectAll();
    QTest::keyClicks(dialog.locationEdit(), c.item);
    QTest::keyClick(dialog.locationEdit(), Qt::Key_Return);
  }

  if (c.chosen) {
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_THAT(dialog.chosenPaths(), ElementsAre(at(c.item)));
  } else {
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_THAT(dialog.chosenPaths(), IsEmpty());
  }
  EXPECT_EQ(dialog.directory(), std::string(c.shown).empty() ? root() : at(c.shown));
}

constexpr const char* kBundle = "Acme InDesign CC 2014/Acme InDesign CC 2014.app";

INSTANTIATE_TEST_SUITE_P(
    Items, OpeningAnItem,
    ::testing::Values(
        OpenCase{"BundleSelected", "Top.app", How::kSelectAndOpen, true, false, true, ""},
        OpenCase{"BundleTyped", kBundle, How::kTypeAndReturn, true, false, true, ""},
        OpenCase{"AppByNameOnly", "Named Only.app", How::kSelectAndOpen, true, false, true, ""},
        OpenCase{"BundleWithoutAppName", "Packaged", How::kSelectAndOpen, true, false, true, ""},
        OpenCase{"FileSelected", "notes.txt", How::kSelectAndOpen, true, false, true, ""},
        OpenCase{"FileTyped", "notes.txt", How::kTypeAndReturn, true, false, true, ""},
        OpenCase{"FolderSelectedIsEntered", "Plain Folder", How::kSelectAndOpen, true, false, false,
                 "Plain Folder"},
        OpenCase{"FolderTypedIsEntered", "Plain Folder", How::kTypeAndReturn, true, false, false,
                 "Plain Folder"},
        OpenCase{"FolderWhereFoldersMayBeChosen", "Plain Folder", How::kSelectAndOpen, true, true,
                 true, ""},
        OpenCase{"FileWhereFilesMayNot", "notes.txt", How::kSelectAndOpen, false, true, false, ""},
        OpenCase{"BundleWhereFilesMayNot", "Packaged", How::kSelectAndOpen, false, true, false, ""},
        OpenCase{"NothingThere", "missing.app", How::kTypeAndReturn, true, false, false, ""}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

TEST_F(OpenDialogTree, DoubleClickingABundleChoosesItAndAPlainFolderEntersIt) {
  BundleOpenDialog dialog;
  dialog.setDirectory(at("Acme InDesign CC 2014"));
  dialog.show();
  doubleClick(dialog, at(kBundle));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_THAT(dialog.chosenPaths(), ElementsAre(at(kBundle)));

  BundleOpenDialog folders;
  folders.setCanChooseDirectories(true);
  folders.setDirectory(root());
  folders.show();
  doubleClick(folders, at("Plain Folder"));
  EXPECT_TRUE(folders.isVisible());
  EXPECT_EQ(folders.directory(), at("Plain Folder"));
  // Where folders may be chosen, Open with nothing selected chooses the folder shown.
  folders.openButton()->click();
  EXPECT_THAT(folders.chosenPaths(), ElementsAre(at("Plain Folder")));
}

TEST_F(OpenDialogTree, TheFirstItemIsSelectedOnOpeningSoTheFirstDownGoesToTheSecond) {
  BundleOpenDialog dialog;
  dialog.setDirectory(root());
  dialog.show();
  QItemSelectionModel& selection = *dialog.itemView()->selectionModel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return selection.hasSelection(); }, 5000));
  EXPECT_EQ(dialog.pathAt(selection.currentIndex()), at("Acme InDesign CC 2014"));
  EXPECT_TRUE(dialog.openButton()->isEnabled());
  QTest::keyClick(dialog.itemView(), Qt::Key_Down);
  EXPECT_EQ(dialog.pathAt(selection.currentIndex()), at("Named Only.app"));
  EXPECT_EQ(selection.selectedRows().size(), 1);

  // Where folders may be chosen, nothing is selected for the user: Open takes the folder shown.
  BundleOpenDialog folders;
  folders.setCanChooseDirectories(true);
  folders.setDirectory(root());
  folders.show();
  itemRect(folders, at("notes.txt"));
  QTest::qWait(50);
  EXPECT_FALSE(folders.itemView()->selectionModel()->hasSelection());
}

TEST_F(OpenDialogTree, ABundleShowsTheIconItsInformationNamesOrAGenericOne) {
  // A red icon in the bundle's own format, named without its extension as bundles often do.
  QImage red(32, 32, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QDir(root()).mkpath("Iconic.app/Contents/Resources");
  ASSERT_TRUE(red.save(at("Iconic.app/Contents/Resources/App.icns"), "icns"));
  QFile info(at("Iconic.app/Contents/Info.plist"));
  ASSERT_TRUE(info.open(QIODevice::WriteOnly));
  info.write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIconFile</key><string>App</string></dict></plist>\n");
  info.close();

  const QIcon own = bundleIcon(QFileInfo(at("Iconic.app")));
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(own.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
  // No icon named, or an Info.plist that does not parse: none of its own.
  EXPECT_TRUE(bundleIcon(QFileInfo(at("Named Only.app"))).isNull());
  EXPECT_TRUE(bundleIcon(QFileInfo(at(kBundle))).isNull());

  // The dialog shows the bundle's own icon, and the generic application icon for the others.
  BundleOpenDialog dialog;
  dialog.setDirectory(root());
  dialog.show();
  itemRect(dialog, at("Iconic.app"));
  const auto iconOf = [&](const QString& path) {
    return dialog.indexOf(path).data(Qt::DecorationRole).value<QIcon>().pixmap(32, 32).toImage();
  };
  EXPECT_EQ(iconOf(at("Iconic.app")).pixelColor(16, 16), QColor(Qt::red));
  EXPECT_EQ(iconOf(at("Named Only.app")), genericApplicationIcon().pixmap(32, 32).toImage());
  EXPECT_NE(iconOf(at("Plain Folder")), genericApplicationIcon().pixmap(32, 32).toImage());
}

TEST_F(OpenDialogTree, AFolderWhoseNameIsNotUtf8IsShownAndOpenedByItsBytes) {
  // "Café" in Latin-1, holding a bundle.
  const QByteArray folder = QFile::encodeName(root()) + "/Caf\xE9";
  // QTemporaryDir cannot remove a name it cannot decode; the test removes its own.
  struct Removal {
    QByteArray folder;
    ~Removal() {
      ::rmdir((folder + "/Old.app").constData());
      ::rmdir(folder.constData());
    }
  } removal{folder};
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "/Old.app").constData(), 0755), 0);
  const QString shown = root() + QStringLiteral("/Caf\uFFFD");

  QString startedIn;
  QtOpenPanels panels(nullptr, [&](BundleOpenDialog& dialog) {
    dialog.show();
    doubleClick(dialog, shown);
    startedIn = dialog.directory();
    select(dialog, shown + "/Old.app");
    dialog.openButton()->click();
    return dialog.result();
  });
  panels.setStartFolder(root().toStdString());
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel();
  ASSERT_EQ(panel->runModal(), platform::OpenPanel::kModalResponseOK);
  EXPECT_EQ(startedIn, shown);
  ASSERT_EQ(panel->URLs().size(), 1u);
  EXPECT_EQ(panel->URLs()[0].path(), (folder + "/Old.app").toStdString());
}

// lnk leads to other/deep, so lnk/.. is other, where X.app is: typed, entered or chosen from the
// list, the dialog gives the path the terminal gives.
TEST_F(OpenDialogTree, DotDotAfterALinkIsTheParentOfItsTarget) {
  makeFile("other/X.app/Contents/Info.plist");
  QDir(root()).mkpath("other/deep");
  ASSERT_TRUE(QFile::link("other/deep", at("lnk")));
  const QString bundle = at("other/X.app");
  ASSERT_EQ(host::browsedPath("lnk/../X.app", root().toStdString()), bundle.toStdString());

  BundleOpenDialog typed;
  typed.setDirectory(root());
  typed.show();
  typed.locationEdit()->selectAll();
  QTest::keyClicks(typed.locationEdit(), "lnk/../X.app");
  QTest::keyClick(typed.locationEdit(), Qt::Key_Return);
  EXPECT_THAT(typed.chosenPaths(), ElementsAre(bundle));

  BundleOpenDialog entered;
  entered.setDirectory(root());
  entered.show();
  entered.locationEdit()->selectAll();
  QTest::keyClicks(entered.locationEdit(), "lnk/..");
  QTest::keyClick(entered.locationEdit(), Qt::Key_Return);
  EXPECT_EQ(entered.directory(), at("other"));
  select(entered, bundle);
  entered.openButton()->click();
  EXPECT_THAT(entered.chosenPaths(), ElementsAre(bundle));

  BundleOpenDialog started;
  started.setDirectory(at("lnk/.."));
  EXPECT_EQ(started.directory(), at("other"));
}

TEST_F(OpenDialogTree, OneItemOnlyUnlessMoreAreAllowed) {
  BundleOpenDialog dialog;
  EXPECT_EQ(dialog.itemView()->selectionMode(), QAbstractItemView::SingleSelection);
  dialog.setAllowsMultipleSelection(true);
  EXPECT_EQ(dialog.itemView()->selectionMode(), QAbstractItemView::ExtendedSelection);
}

TEST_F(OpenDialogTree, AlwaysShowsAFolder) {
  BundleOpenDialog dialog;
  dialog.setDirectory(root());
  dialog.setDirectory(at("notes.txt"));
  dialog.setDirectory(at("nowhere"));
  EXPECT_EQ(dialog.directory(), root());
  EXPECT_EQ(dialog.locationEdit()->text(), root());
}

TEST_F(OpenDialogTree, APanelGivesOneForAConfirmedChoiceAndItsPath) {
  QString startedIn;
  QtOpenPanels panels(nullptr, [&](BundleOpenDialog& dialog) {
    startedIn = dialog.directory();
    select(dialog, at(kBundle));
    dialog.openButton()->click();
    return dialog.result();
  });
  panels.setStartFolder(at("Acme InDesign CC 2014").toStdString());
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel();
  panel->setCanChooseFiles(true);
  panel->setAllowsMultipleSelection(false);
  panel->setCanChooseDirectories(false);

  EXPECT_EQ(panel->runModal(), platform::OpenPanel::kModalResponseOK);
  ASSERT_EQ(panel->URLs().size(), 1u);
  EXPECT_EQ(QString::fromStdString(panel->URLs()[0].path()), at(kBundle));
  EXPECT_EQ(startedIn, at("Acme InDesign CC 2014"));
}

TEST_F(OpenDialogTree, APanelLeftWithoutAChoiceGivesNoneAndNoItems) {
  // Entering a folder and then cancelling chooses nothing.
  QtOpenPanels panels(nullptr, [&](BundleOpenDialog& dialog) {
    dialog.setDirectory(root());
    select(dialog, at("Plain Folder"));
    dialog.openButton()->click();
    dialog.reject();
    return dialog.result();
  });
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel();
  EXPECT_EQ(panel->runModal(), 0);
  EXPECT_THAT(panel->URLs(), IsEmpty());
}

TEST_F(OpenDialogTree, EscapeCancelsTheModalPanel) {
  QtOpenPanels panels;
  panels.setStartFolder(root().toStdString());
  bool shown = false;
  testing::ModalAnswerer answerer([&](QWidget& dialog) {
    shown = qobject_cast<BundleOpenDialog*>(&dialog) != nullptr;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel();
  EXPECT_EQ(panel->runModal(), 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(answerer.answers(), 1);
  EXPECT_THAT(panel->URLs(), IsEmpty());
}

}  // namespace
}  // namespace host::gui
