/*
 * Tests the open dialog by working its widgets with clicks and keys on temporary folders, then
 * reading back the chosen paths, the folder shown and the notice. The bundle test and the icon
 * loader are also called directly. Panel tests reach the dialog through QtOpenPanels, where a
 * callback either stands in for the modal loop or is left out so that the real loop runs. The view
 * fills after the dialog is shown, so tests that need an item's place on screen wait for it first.
 */
#include "host/gui/bundle_open_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/gui/qt_open_panel.h"
#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "tests/host/gui/modal_answer.h"
#include "tests/host/gui/qt_printers.h"
#include "tests/host/gui/shown_path.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/hostile_lists.h"

namespace host::gui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A PNG of a few kilobytes that claims width x height grey pixels, all black.
QByteArray hugePng(int width, int height) {
  // The CRC-32 that PNG requires: it starts from all ones, takes the bits lowest first and is
  // complemented at the end.
  const auto crc = [](const QByteArray& bytes) {
    quint32 c = 0xFFFFFFFF;
    for (const char byte : bytes) {
      c ^= static_cast<quint8>(byte);
      // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // mixed in just for a set bit.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
  };
  // PNG stores its numbers with the highest byte first: 5500, which is 0x157C, becomes 00 00 15
  // 7C.
  const auto bigEndian = [](quint32 value) {
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
    return out;
  };
  // The length counts the data alone, while the checksum covers the type and the data. A decoder
  // rejects the chunk if either is wrong.
  const auto chunk = [&](const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type) + data;
    return bigEndian(static_cast<quint32>(data.size())) + typed + bigEndian(crc(typed));
  };
  QByteArray header =
      bigEndian(static_cast<quint32>(width)) + bigEndian(static_cast<quint32>(height));
  // The length is passed because the text holds zero bytes, at the first of which a plain C string
  // would end.
  header += QByteArray("\x08\x00\x00\x00\x00", 5);  // 8-bit grey, no interlace
  // Each row is its filter byte and its pixels; qCompress puts the length before zlib's stream.
  const QByteArray rows(static_cast<qsizetype>(width + 1) * height, '\0');
  const QByteArray compressed = qCompress(rows, 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", compressed) +
         chunk("IEND", {});
}

// A line of /proc/self/status, in kilobytes: VmRSS now, VmHWM the peak since the last reset.
long residentKilobytes(const char* field) {
  // Takes the number out of a line such as "VmRSS:   1234 kB" by cutting off the name and the
  // colon, trimming, and keeping what stands before the next space. Gives -1 when the file cannot
  // be opened or has no such field.
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(QByteArray(field) + ':')) {
      return line.mid(static_cast<qsizetype>(std::strlen(field)) + 1)
          .trimmed()
          .split(' ')[0]
          .toLong();
    }
  }
  return -1;
}

// Sets the peak to what is resident now, where the kernel allows it.
bool resetPeakResident() {
  // Writing 5 to this file asks Linux to reset VmHWM. On false the caller leaves out its memory
  // check, since the peak would still include earlier work.
  QFile clear("/proc/self/clear_refs");
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A folder with each kind of item the dialog tells apart.
class OpenDialogTree : public ::testing::Test {
 protected:
  OpenDialogTree() {
    // The files are made empty, so an Info.plist here marks a folder as a bundle but does not
    // parse. "Named Only.app" is a bundle by its name alone and "Packaged" by its Info.plist
    // alone.
    makeFile("Acme InDesign CC 2014/Acme InDesign CC 2014.app/Contents/Info.plist");
    QDir(root()).mkpath("Named Only.app");
    makeFile("Packaged/Contents/Info.plist");
    makeFile("Plain Folder/inside.txt");
    makeFile("notes.txt");
    makeFile("Top.app/Contents/Info.plist");
  }

  // Cleaned because tests compare it, and paths built from it, as text with what the dialog
  // reports.
  QString root() const { return QDir::cleanPath(dir_.path()); }
  QString at(const QString& relative) const { return root() + "/" + relative; }

  // An Info.plist whose CFBundleIconFile is named.
  void writeIconNaming(const QString& bundle, const QString& named) {
    QDir(root()).mkpath(bundle + "/Contents");
    QFile info(at(bundle + "/Contents/Info.plist"));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The name goes into the XML unescaped, so it must not hold characters such as & or <.
    info.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIconFile</key><string>" +
        named.toUtf8() + "</string></dict></plist>\n");
  }

  // Makes the missing parent folders first, as opening a file does not create them. A file that is
  // already there is emptied.
  void makeFile(const QString& relative) {
    const QString path = at(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // Selects through the selection model, so the item need not be drawn yet; it must just have an
  // index. A failed assertion leaves this helper but not the test that called it.
  static void select(BundleOpenDialog& dialog, const QString& path) {
    const QModelIndex index = dialog.indexOf(path);
    ASSERT_TRUE(index.isValid()) << path.toStdString();
    dialog.itemView()->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }

  // Waits until the view lists path and gives where it is drawn.
  static QRect itemRect(BundleOpenDialog& dialog, const QString& path) {
    QRect rect;
    // The index is looked up anew on each try because the view may still be filling. An item that
    // is not laid out has an empty rectangle, which would send a click to the wrong place.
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
    // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to the
    // view itself.
    const QPoint where = itemRect(dialog, path).center();
    QTest::mouseClick(dialog.itemView()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(dialog.itemView()->viewport(), Qt::LeftButton, {}, where);
  }

 private:
  // Removes the tree when the fixture is destroyed, which is after the test's body has returned.
  QTemporaryDir dir_;
};

// The name counts as the search counts it, case included; a bundle's own information makes any
// folder one.
TEST(IsApplicationBundleTest, IsAFolderNamedAppOrHoldingItsInformation) {
  QTemporaryDir dir;
  const QString root = dir.path();
  QDir(root).mkpath("Lower.app");
  QDir(root).mkpath("Upper.APP");
  QDir(root).mkpath("Info/Contents/Info.plist");  // a folder in place of the file
  QDir(root).mkpath("Packaged/Contents");
  // The temporary QFile closes at the end of the statement and leaves an empty file, so the
  // Info.plist need not have readable content to count.
  QFile(root + "/Packaged/Contents/Info.plist").open(QIODevice::WriteOnly);
  QDir(root).mkpath("Packaged.APP/Contents");
  QFile(root + "/Packaged.APP/Contents/Info.plist").open(QIODevice::WriteOnly);
  QFile(root + "/file.app").open(QIODevice::WriteOnly);
  // "Upper.APP" fails by its name and "Packaged.APP" passes by its Info.plist, so the two ways to
  // be a bundle are tested apart. "file.app" shows that the name does not help a plain file.
  const struct {
    const char* name;
    bool bundle;
  } cases[] = {
      {"Lower.app", true}, {"Upper.APP", false}, {"Packaged", true},     {"Packaged.APP", true},
      {"Info", false},     {"file.app", false},  {"missing.app", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isApplicationBundle(QFile::encodeName(root + "/" + c.name)), c.bundle) << c.name;
  }
}

// Selecting goes through the list and the Open button, typing through the location field and
// Return; both have to reach the same decision.
enum class How { kSelectAndOpen, kTypeAndReturn };

struct OpenCase {
  const char* name;
  const char* item;
  How how;
  bool canChooseFiles;
  bool canChooseDirectories;
  bool chosen;        // else the dialog stays open
  const char* shown;  // the folder shown afterwards, relative to the tree; "" for the tree itself
  bool saysNothingIsThere = false;
};

// GoogleTest finds this by its name and prints the case's name in messages, where it would
// otherwise dump the bytes of the struct.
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
    // The button is enabled even for an item that may not be chosen; the decision falls on the
    // click.
    ASSERT_TRUE(dialog.openButton()->isEnabled());
    dialog.openButton()->click();
  } else {
    dialog.locationEdit()->setFocus();
    // Typing then replaces the folder's path that the field starts with. The typed text is
    // relative, so it is resolved against the folder shown.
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
  // A chosen item leaves the folder shown as it was; a plain folder that is entered replaces it.
  EXPECT_EQ(dialog.directory(), std::string(c.shown).empty() ? root() : at(c.shown));
  EXPECT_EQ(dialog.noticeLabel()->isVisible(), c.saysNothingIsThere);
  if (c.saysNothingIsThere) {
    EXPECT_EQ(dialog.noticeLabel()->text(), "Nothing is at " + at(c.item) + ".");
  }
}

constexpr const char* kBundle = "Acme InDesign CC 2014/Acme InDesign CC 2014.app";

// A bundle is treated as a file: it is chosen where files may be, and where just folders may be it
// is neither chosen nor entered, as "BundleWhereFilesMayNot" shows with "Packaged". A plain folder
// is the opposite case: it is entered unless folders may be chosen.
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
        OpenCase{"NothingThere", "missing.app", How::kTypeAndReturn, true, false, false, "", true},
        OpenCase{"NothingThereForAFolder", "missing", How::kTypeAndReturn, false, true, false, "",
                 true},
        OpenCase{"NothingInAFolderThatIsThere", "Plain Folder/missing.app", How::kTypeAndReturn,
                 true, false, false, "", true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return info.param.name; });

// The notice names the path as the terminal does, escaped and, right to left, isolated; it goes
// once the user mends the path or goes elsewhere.
TEST_F(OpenDialogTree, TheNoticeOfAMissingPathShowsItAsItIsAndGoesOnceThePathChanges) {
  const QString missing = at(QString::fromUtf8("Acme\u202e.app"));
  const QString shown = at("Acme\\u202e.app");
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    BundleOpenDialog dialog;
    dialog.setLayoutDirection(direction);
    dialog.setDirectory(root());
    dialog.show();
    dialog.locationEdit()->setText(missing);
    // setText clears the field's modified flag, so it is set by hand to pass for the user's own
    // edit.
    dialog.locationEdit()->setModified(true);
    dialog.openButton()->click();

    ASSERT_TRUE(dialog.noticeLabel()->isVisible());
    // U+2066 and U+2069 isolate the path as a left-to-right run, so that its parts keep their
    // order within a right-to-left sentence.
    const QString path =
        direction == Qt::RightToLeft ? QChar(0x2066) + shown + QChar(0x2069) : shown;
    EXPECT_EQ(dialog.noticeLabel()->text(), "Nothing is at " + path + ".");
    EXPECT_EQ(dialog.noticeLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog.focusWidget(), dialog.locationEdit());
    // Backspace leaves a path that is still missing, which is why the next click on Open brings
    // the notice back for the second check.
    QTest::keyClick(dialog.locationEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(dialog.noticeLabel()->isVisible());

    dialog.openButton()->click();
    ASSERT_TRUE(dialog.noticeLabel()->isVisible());
    dialog.setDirectory(at("Plain Folder"));
    EXPECT_FALSE(dialog.noticeLabel()->isVisible());
  }
}

// A path of 5,000 characters once made the dialog 35,000 pixels wide.
TEST_F(OpenDialogTree, ALongMissingPathKeepsTheDialogsWidthAndItsEnd) {
  BundleOpenDialog dialog;
  dialog.setDirectory(root());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // Measured once the window is exposed, so that the first layout does not count as a change.
  const int width = dialog.width();
  const QString missing = at(QString(5000, 'x') + "/the end.app");
  dialog.locationEdit()->setText(missing);
  dialog.locationEdit()->setModified(true);
  dialog.openButton()->click();
  // Gives the layout time to react to the notice; read at once, the width could still be the old
  // one.
  QTest::qWait(20);

  ASSERT_TRUE(dialog.noticeLabel()->isVisible());
  EXPECT_EQ(dialog.width(), width);
  // The path's start and end around "…".
  const QString notice = dialog.noticeLabel()->text();
  ASSERT_TRUE(notice.startsWith("Nothing is at /") && notice.endsWith(".")) << notice.toStdString();
  // "Nothing is at " has 14 characters, and chopped(1) removes the full stop, which leaves the
  // shortened path alone.
  const QString shown = notice.mid(14).chopped(1);
  const qsizetype dots = shown.indexOf(QStringLiteral("…"));
  ASSERT_GT(dots, 0) << notice.toStdString();
  // What stands before the dots must begin the real path and what follows must end it. The dots
  // are one QChar, hence dots + 1.
  EXPECT_TRUE(missing.startsWith(shown.left(dots))) << notice.toStdString();
  EXPECT_TRUE(shown.endsWith("/the end.app")) << notice.toStdString();
  EXPECT_TRUE(missing.endsWith(shown.mid(dots + 1))) << notice.toStdString();
  // The tooltip makes up for the cut: it gives the path in full.
  EXPECT_EQ(testing::toolTipAsShown(dialog.noticeLabel()->toolTip()),
            "Nothing is at " + missing + ".");
}

// Qt's default width cut "Date Modified", and most titles of Japanese and other languages.
TEST_F(OpenDialogTree, TheColumnsFitTheirTitlesAndItemsInEveryLanguage) {
  const auto lookup = [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  std::vector<std::string> languages = {"en"};
  for (const QString& language :
       QDir(INSTALLPANE_LOCALE_DIR).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    languages.push_back(language.toStdString());
  // Without this a wrong locale folder would leave English alone and the test would pass having
  // checked one language.
  ASSERT_GE(languages.size(), 23u);
  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    ::setenv("LANGUAGE", language.c_str(), 1);
    // useLanguage gives no value for English, so value_or fills it in. The comparison makes sure
    // that the catalogue was really found and the loop does not measure English again.
    ASSERT_EQ(useLanguage(lookup, INSTALLPANE_LOCALE_DIR).value_or("en"), language);
    BundleOpenDialog dialog;
    dialog.setDirectory(root());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QAbstractItemView& items = *dialog.itemView();
    const QHeaderView& header = *dialog.itemView()->header();
    for (int column = 0; column < header.count(); ++column) {
      const QString title = items.model()->headerData(column, Qt::Horizontal).toString();
      // The first check is for the title and the second for the items, as either can be the wider
      // of the two.
      EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << title.toStdString();
      EXPECT_GE(header.sectionSize(column), items.sizeHintForColumn(column)) << title.toStdString();
    }
  }
  ::setenv("LANGUAGE", "en", 1);
  // Goes back to English before the variable is removed, because other tests compare English
  // notices and would otherwise depend on the last language.
  useLanguage(lookup, INSTALLPANE_LOCALE_DIR);
  ::unsetenv("LANGUAGE");
}

TEST_F(OpenDialogTree, DoubleClickingABundleChoosesItAndAPlainFolderEntersIt) {
  BundleOpenDialog dialog;
  dialog.setDirectory(at("Acme InDesign CC 2014"));
  dialog.show();
  doubleClick(dialog, at(kBundle));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_THAT(dialog.chosenPaths(), ElementsAre(at(kBundle)));

  BundleOpenDialog folders;
  // Even with folders allowed, a double-click enters a plain folder, whereas selecting it and
  // pressing Open chooses it.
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
  // The selection is made once the list has been filled, so it has to be waited for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return selection.hasSelection(); }, 5000));
  EXPECT_EQ(dialog.pathAt(selection.currentIndex()), at("Acme InDesign CC 2014"));
  EXPECT_TRUE(dialog.openButton()->isEnabled());
  // If the first item were merely highlighted and not current, Down would land on it and not on
  // the second.
  QTest::keyClick(dialog.itemView(), Qt::Key_Down);
  EXPECT_EQ(dialog.pathAt(selection.currentIndex()), at("Named Only.app"));
  EXPECT_EQ(selection.selectedRows().size(), 1);

  // Where folders may be chosen, nothing is selected for the user: Open takes the folder shown.
  BundleOpenDialog folders;
  folders.setCanChooseDirectories(true);
  folders.setDirectory(root());
  folders.show();
  itemRect(folders, at("notes.txt"));
  // The item being listed is not enough: the extra time lets a late automatic selection show
  // itself before the check that there is none.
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
  // Closing writes out what QFile has buffered; before that bundleIcon could read an empty file.
  info.close();

  const QIcon own = bundleIcon(QFileInfo(at("Iconic.app")), QSize(32, 32));
  ASSERT_FALSE(own.isNull());
  EXPECT_EQ(own.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(Qt::red));
  // No icon named, or an Info.plist that does not parse: none of its own.
  EXPECT_TRUE(bundleIcon(QFileInfo(at("Named Only.app")), QSize(32, 32)).isNull());
  EXPECT_TRUE(bundleIcon(QFileInfo(at(kBundle)), QSize(32, 32)).isNull());

  // The dialog shows the bundle's own icon, and the generic application icon for the others.
  BundleOpenDialog dialog;
  dialog.setDirectory(root());
  dialog.show();
  itemRect(dialog, at("Iconic.app"));
  // Uses the view's icon size if one is set and the style's small size otherwise, so that both
  // sides of the comparisons are drawn at the size of the list.
  const QSize shown = dialog.itemView()->iconSize().isValid()
                          ? dialog.itemView()->iconSize()
                          : QSize(1, 1) * dialog.itemView()->style()->pixelMetric(
                                              QStyle::PM_SmallIconSize, nullptr, dialog.itemView());
  const auto iconOf = [&](const QString& path) {
    return dialog.indexOf(path).data(Qt::DecorationRole).value<QIcon>().pixmap(shown).toImage();
  };
  const QImage iconic = iconOf(at("Iconic.app"));
  EXPECT_EQ(iconic.pixelColor(iconic.width() / 2, iconic.height() / 2), QColor(Qt::red));
  EXPECT_EQ(iconOf(at("Named Only.app")), genericApplicationIcon().pixmap(shown).toImage());
  // A plain folder must not be given the application icon, or it would look like something to
  // choose.
  EXPECT_NE(iconOf(at("Plain Folder")), genericApplicationIcon().pixmap(shown).toImage());
}

// The icon is decoded at the size asked, keeping its shape, and never larger than it is.
TEST_F(OpenDialogTree, AnIconIsDecodedAtTheSizeItIsShown) {
  QDir(root()).mkpath("Big.app/Contents/Resources");
  QImage wide(1024, 512, QImage::Format_ARGB32);
  wide.fill(Qt::blue);
  ASSERT_TRUE(wide.save(at("Big.app/Contents/Resources/Icon.png"), "png"));
  writeIconNaming("Big.app", "Icon.png");
  // The picture is 1024 x 512. Fitted into 16 x 16 it is scaled by 1/64 to 16 x 8, and into 64 x
  // 64 by 1/16 to 64 x 32. Asked for 4096 it stays at its own size.
  for (const auto& [asked, decoded] :
       {std::pair{QSize(16, 16), QSize(16, 8)}, std::pair{QSize(64, 64), QSize(64, 32)},
        std::pair{QSize(4096, 4096), QSize(1024, 512)}}) {
    const QIcon icon = bundleIcon(QFileInfo(at("Big.app")), asked);
    ASSERT_FALSE(icon.isNull());
    // A list of exactly one size shows that the full picture is not kept beside the small one.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{decoded}) << asked.width();
  }
}

// The icon a bundle names must be a file of its own Resources: not a link out of the bundle, not
// a path, not a FIFO (which would block the window).
TEST_F(OpenDialogTree, AnIconThatIsNoFileOfTheBundleIsNone) {
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(at("red.png"), "png"));
  // The link and the path "../../../red.png" both lead to a real, readable picture at the root of
  // the tree, so a null icon means refusal and not a missing file.
  const struct {
    const char* bundle;
    const char* named;
  } cases[] = {
      {"Linked.app", "Icon.png"}, {"Pathed.app", "../../../red.png"}, {"Piped.app", "Pipe.png"}};
  for (const auto& c : cases) QDir(root()).mkpath(QString(c.bundle) + "/Contents/Resources");
  ASSERT_EQ(::symlink(at("red.png").toLocal8Bit().constData(),
                      at("Linked.app/Contents/Resources/Icon.png").toLocal8Bit().constData()),
            0);
  ASSERT_EQ(::mkfifo(at("Piped.app/Contents/Resources/Pipe.png").toLocal8Bit().constData(), 0600),
            0);
  // Set up before the icons are asked for, so that it sees an attempt to open the FIFO, which
  // would wait for a writer that does not come.
  const tests::FifoWatch watch(at("Piped.app/Contents/Resources/Pipe.png").toStdString());
  for (const auto& c : cases) {
    writeIconNaming(c.bundle, c.named);
    EXPECT_TRUE(bundleIcon(QFileInfo(at(c.bundle)), QSize(16, 16)).isNull()) << c.bundle;
  }
  EXPECT_FALSE(watch.readerBlocked());
}

// Bundles made to exhaust the window: a FIFO as Info.plist, binary lists nested 100,000 deep or
// doubling at each of 40 levels, a 4 MiB list of references, and five PNG icons of a few
// kilobytes that claim 5,500 x 5,500 pixels. Listed together they cost the window little time and
// memory, the FIFO is never opened for reading, and the list of references still gives its icon.
TEST(HostileBundlesInTheDialog, CostLittleAndNeverBlock) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // A failed assertion in here leaves just the lambda, and the test goes on with its next step.
  const auto write = [&](const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(root + "/" + relative).path());
    QFile file(root + "/" + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  };
  QDir().mkpath(root + "/Trap.app/Contents");
  const std::string fifo = (root + "/Trap.app/Contents/Info.plist").toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One child per level makes this list deep. The next has two references per level for 40 levels,
  // so a reader that followed each of them would visit about 2^40 arrays.
  write("Deep.app/Contents/Info.plist", QByteArray::fromStdString(tests::nestedArrays(100000, 1)));
  write("Doubled.app/Contents/Info.plist", QByteArray::fromStdString(tests::nestedArrays(40, 2)));
  write("Entities.app/Contents/Info.plist",
        QByteArray::fromStdString(tests::referencesList(std::size_t{4} << 20)));
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray redPng;
  QBuffer redBuffer(&redPng);
  ASSERT_TRUE(redBuffer.open(QIODevice::WriteOnly) && red.save(&redBuffer, "png"));
  write("Entities.app/Contents/Resources/Icon.png", redPng);
  const QByteArray huge = hugePng(5500, 5500);
  // Keeps the files small, so that what is tested is the size the pictures claim and not the size
  // they have on disk.
  ASSERT_LT(huge.size(), 200 * 1024);
  for (int k = 1; k <= 5; ++k) {
    const QString bundle = QString("Huge %1.app").arg(k);
    write(bundle + "/Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>CFBundleIconFile</key><string>Icon.png</string></dict></plist>\n");
    write(bundle + "/Contents/Resources/Icon.png", huge);
  }

  const tests::FifoWatch watch(fifo);
  // Both steps come after the test's data is built, because hugePng itself holds some 30 MB of
  // rows for a while, which would otherwise count towards the peak.
  const long before = residentKilobytes("VmRSS");
  const bool peakReset = resetPeakResident();
  QElapsedTimer timer;
  timer.start();
  {
    // The inner block destroys the dialog before the clock is read, so work that is put off until
    // closing counts too.
    BundleOpenDialog dialog;
    dialog.setDirectory(root);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QIcon entities =
        dialog.indexOf(root + "/Entities.app").data(Qt::DecorationRole).value<QIcon>();
    // value(0) gives an empty size if there is no icon, so the colour check fails and the test
    // does not read past the end of a list.
    const QImage shown = entities.pixmap(entities.availableSizes().value(0)).toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    for (int k = 1; k <= 5; ++k) {
      const QString bundle = root + QString("/Huge %1.app").arg(k);
      // A picture that claims too much is not shown scaled down: its bundle falls back to the
      // generic icon.
      EXPECT_EQ(dialog.indexOf(bundle).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage(),
                genericApplicationIcon().pixmap(16).toImage());
    }
  }
  const qint64 took = timer.elapsed();
  EXPECT_FALSE(watch.readerBlocked()) << "the FIFO at Info.plist was opened for reading";
  EXPECT_LT(took, 5000);
  if (peakReset) {
    // A single 5500 x 5500 picture at four bytes a pixel takes 121,000,000 bytes, about 118,000
    // kilobytes, so decoding even one in that way would break the limit of 102,400.
    EXPECT_LT(residentKilobytes("VmHWM") - before, 100 * 1024) << "kilobytes above the start";
  }
}

TEST_F(OpenDialogTree, AFolderWhoseNameIsNotUtf8IsShownAndOpenedByItsBytes) {
  // "Café" in Latin-1, holding a bundle.
  const QByteArray folder = QFile::encodeName(root()) + "/Caf\xE9";
  // QTemporaryDir cannot remove a name it cannot decode; the test removes its own.
  struct Removal {
    // Its destructor runs even when an assertion ends the test early, and before the fixture's
    // folder is removed. The inner folder goes first, since rmdir takes empty folders alone.
    QByteArray folder;
    ~Removal() {
      ::rmdir((folder + "/Old.app").constData());
      ::rmdir(folder.constData());
    }
  } removal{folder};
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  ASSERT_EQ(::mkdir((folder + "/Old.app").constData(), 0755), 0);
  // The byte E9 cannot be decoded and is shown as U+FFFD. The tests find items by this text, while
  // the result is compared by its bytes.
  const QString shown = root() + QStringLiteral("/Caf\uFFFD");

  QString startedIn;
  QtOpenPanels panels(nullptr, [&](BundleOpenDialog& dialog) {
    dialog.show();
    doubleClick(dialog, shown);
    // Read after the double-click, so this is the folder that was entered and not the one the
    // panel was opened in.
    startedIn = dialog.directory();
    select(dialog, shown + "/Old.app");
    dialog.openButton()->click();
    return dialog.result();
  });
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel(root().toStdString());
  ASSERT_EQ(panel->runModal(), platform::OpenPanel::kModalResponseOK);
  EXPECT_EQ(startedIn, shown);
  ASSERT_EQ(panel->URLs().size(), 1u);
  // The path must hold E9 itself: one rebuilt from the shown text would name a folder that does
  // not exist.
  EXPECT_EQ(panel->URLs()[0].path(), (folder + "/Old.app").toStdString());
}

// Another user's names in a shared folder: markup, a right-to-left override that would list a
// second "InDesign CC 2014.app", two names that differ only in a byte that is not UTF-8, one in
// a character that draws nothing and one in a space at its end. Each item and its tooltip shows its
// name as plain text, as the terminal shows it, apart from all the others; the location field shows
// the folder so, and reads what it shows back as the folder's bytes.
TEST(HostileNamesInTheDialog, AreListedAsTheTerminalShowsThemApartAndPlain) {
  tests::BundleTree tree;
  tree.folder("shared/<h1><font color=red>Virus found")
      .folder(
          "shared/\xe2\x80\xae"
          "ppa.4102 CC ngiseDnI")
      .folder("shared/InDesign CC 2014.app")
      .folder("shared/InDesign CC 2014.app ")
      .folder("shared/Acme\xfe")
      .folder("shared/Acme\xff/Old.app")
      .folder("shared/Acme InDesign CC 2014\xe2\x80\x8b");
  BundleOpenDialog dialog;
  // The bytes are passed as they are, so the dialog has to keep them apart from the text it shows.
  dialog.setDirectory(QByteArray::fromStdString(tree.path("shared")));
  dialog.show();
  QStringList names;
  const QAbstractItemModel& model = *dialog.itemView()->model();
  for (int row = 0; row < model.rowCount(); ++row) {
    const QModelIndex item = model.index(row, 0);
    names.append(item.data().toString());
    EXPECT_EQ(testing::toolTipAsShown(item.data(Qt::ToolTipRole).toString()), names.back());
  }
  // Sorted by character code, so that the expected list does not depend on the order in which the
  // view arranges the names.
  names.sort();
  // A byte that is not UTF-8 is shown in octal, FE as \376 and FF as \377, and the space at the
  // end as \040. Spaces inside a name stay as they are.
  EXPECT_THAT(names, ElementsAre(QStringLiteral("<h1><font color=red>Virus found"),
                                 QStringLiteral("Acme InDesign CC 2014\\u200b"),
                                 QStringLiteral("Acme\\376"), QStringLiteral("Acme\\377"),
                                 QStringLiteral("InDesign CC 2014.app"),
                                 QStringLiteral("InDesign CC 2014.app\\040"),
                                 QStringLiteral("\\u202eppa.4102 CC ngiseDnI")));

  dialog.setDirectory(QByteArray::fromStdString(tree.path("shared/Acme\xff")));
  EXPECT_EQ(dialog.locationEdit()->text().toStdString(), tree.path("shared/Acme\\377"));
  dialog.locationEdit()->selectAll();
  // The argument is built from the field's text before the typing replaces it, so what is typed is
  // the escaped path. Its \377 has to be read back as the byte FF for the bundle to be found.
  QTest::keyClicks(dialog.locationEdit(), dialog.locationEdit()->text() + "/Old.app");
  QTest::keyClick(dialog.locationEdit(), Qt::Key_Return);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_THAT(dialog.chosenNativePaths(),
              ElementsAre(QByteArray::fromStdString(tree.path("shared/Acme\xff/Old.app"))));
}

// lnk leads to other/deep, so lnk/.. is other, where X.app is: typed, entered or chosen from the
// list, the dialog gives the path the terminal gives.
TEST_F(OpenDialogTree, DotDotAfterALinkIsTheParentOfItsTarget) {
  makeFile("other/X.app/Contents/Info.plist");
  QDir(root()).mkpath("other/deep");
  // The link's target is relative, so it is resolved from the folder that holds the link.
  ASSERT_TRUE(QFile::link("other/deep", at("lnk")));
  const QString bundle = at("other/X.app");
  // Fixes the expected answer first. Cleaning "lnk/../X.app" as mere text would give X.app at the
  // root, where there is none.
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
  // The field then stands for the real parent, so a selection made from here carries no trace of
  // the link.
  EXPECT_EQ(entered.directory(), at("other"));
  select(entered, bundle);
  entered.openButton()->click();
  EXPECT_THAT(entered.chosenPaths(), ElementsAre(bundle));

  BundleOpenDialog started;
  // This dialog is not shown, as setDirectory resolves the path by itself.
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
  // A file and a missing path are both refused without a change, so the folder and the field still
  // agree on the last valid one.
  dialog.setDirectory(at("notes.txt"));
  dialog.setDirectory(at("nowhere"));
  EXPECT_EQ(dialog.directory(), root());
  EXPECT_EQ(dialog.locationEdit()->text(), root());
}

TEST_F(OpenDialogTree, APanelGivesOneForAConfirmedChoiceAndItsPath) {
  QString startedIn;
  // The callback takes the place of the modal loop: it acts as the user and returns the dialog's
  // result, from which runModal makes its answer.
  QtOpenPanels panels(nullptr, [&](BundleOpenDialog& dialog) {
    startedIn = dialog.directory();
    select(dialog, at(kBundle));
    dialog.openButton()->click();
    return dialog.result();
  });
  std::unique_ptr<platform::OpenPanel> panel =
      panels.openPanel(at("Acme InDesign CC 2014").toStdString());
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
    // The panel is opened without a starting folder, so the callback leads the dialog to the tree
    // itself.
    dialog.setDirectory(root());
    select(dialog, at("Plain Folder"));
    // Open on a plain folder enters it and leaves the dialog open, so the reject that follows
    // decides the result.
    dialog.openButton()->click();
    dialog.reject();
    return dialog.result();
  });
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel({});
  EXPECT_EQ(panel->runModal(), 0);
  EXPECT_THAT(panel->URLs(), IsEmpty());
}

TEST_F(OpenDialogTree, EscapeCancelsTheModalPanel) {
  const QtOpenPanels panels;
  bool shown = false;
  // Must exist before runModal, which does not return until the dialog is closed. No callback is
  // given to the panels here, so the real modal loop runs.
  testing::ModalAnswerer answerer([&](QWidget& dialog) {
    shown = qobject_cast<BundleOpenDialog*>(&dialog) != nullptr;
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  std::unique_ptr<platform::OpenPanel> panel = panels.openPanel(root().toStdString());
  EXPECT_EQ(panel->runModal(), 0);
  EXPECT_TRUE(shown);
  // One answer means that a single modal window came up, with nothing asked after Escape.
  EXPECT_EQ(answerer.answers(), 1);
  EXPECT_THAT(panel->URLs(), IsEmpty());
}

}  // namespace
}  // namespace host::gui
