// A file-open dialog in which an application bundle is one item, like a file.
#pragma once

#include <QByteArray>
#include <QCache>
#include <QDialog>
#include <QFileIconProvider>
#include <QIcon>
#include <QList>
#include <QSize>
#include <QStandardItemModel>
#include <QStringList>

class QBoxLayout;
class QDialogButtonBox;
class QFileInfo;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class QTreeView;

namespace host::gui {

// A folder named as an application bundle (platform::isApplicationBundleName), or that holds
// Contents/Info.plist.
bool isApplicationBundle(const QByteArray& path);
// A folder that is no application bundle: opening it enters it.
bool isPlainFolder(const QByteArray& path);

// The icon a bundle names with CFBundleIconFile in its Info.plist (a file of Contents/Resources,
// not a link, ".icns" added when the name has no extension), read through Qt's image-format
// plug-ins and decoded no larger than shown; a null icon when there is none or it cannot be read.
// Both files come through the untrusted-file gateway, so neither can block or exceed its cap.
QIcon bundleIcon(const QFileInfo& bundle, const QSize& shown);
// The icon of an application whose own cannot be read.
QIcon genericApplicationIcon();

// Shows one folder at a time, read when shown. Opening a plain folder (double-click, Return, or
// Open) enters it; opening a bundle or a file chooses it and closes the dialog, as long as that
// kind of item may be chosen. A path typed into the location field is opened the same way. Where
// folders may be chosen, Open chooses the selected folder, or the one shown when nothing is
// selected, and a double-click still enters it. A path where nothing is is named under the
// location field, as the terminal names it, and the dialog stays open. Our own dialog rather than
// QFileDialog, which records its history in the user's settings each time it closes.
class BundleOpenDialog : public QDialog {
  Q_OBJECT

 public:
  explicit BundleOpenDialog(QWidget* parent = nullptr);

  void setCanChooseFiles(bool canChoose) { canChooseFiles_ = canChoose; }
  void setCanChooseDirectories(bool canChoose) {
    canChooseDirectories_ = canChoose;
    updateOpenButton();
  }
  void setAllowsMultipleSelection(bool allows);

  // Shows the folder's items; a path that is no folder changes nothing. By its bytes, or as Qt
  // encodes a file name.
  void setDirectory(const QByteArray& folder);
  void setDirectory(const QString& folder);
  QString directory() const { return folder_; }

  // The absolute paths chosen, in order; empty until a choice was accepted. A name that is not
  // valid UTF-8 keeps its bytes only in the native paths.
  QStringList chosenPaths() const;
  const QList<QByteArray>& chosenNativePaths() const { return chosen_; }

  // The item of the folder shown at path, and the path of an item.
  QModelIndex indexOf(const QString& path) const;
  QString pathAt(const QModelIndex& index) const;

  QTreeView* itemView() const { return view_; }
  QLineEdit* locationEdit() const { return location_; }
  // Says why Open did nothing, under the location field; hidden until then.
  QLabel* noticeLabel() const { return notice_; }
  QPushButton* openButton() const { return openButton_; }

  // Open: the location typed by the user, or else the selected items.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // An item's path as the file system has it.
  static constexpr int kNativePathRole = Qt::UserRole + 1;
  class IconProvider : public QFileIconProvider {
   public:
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
    // The size, in device pixels, at which icons are decoded; the cache goes when it changes.
    void setShownSize(const QSize& size);

   private:
    // The model asks again for every repaint; a bundle's icon is read once, and the icons of a
    // folder of thousands of bundles hold no more than this many kilobytes.
    static constexpr int kCachedIconKilobytes = 16 * 1024;
    QSize shown_{16, 16};
    mutable QCache<QString, QIcon> bundleIcons_{kCachedIconKilobytes};
  };

  // The location field with the enclosing folder's button, the notice under it, the folder's
  // items, Open and Cancel.
  QBoxLayout* makeLocationRow();
  QLabel* makeNotice();
  QTreeView* makeItemView();
  QDialogButtonBox* makeButtons();

  // Selects the first item once the folder's entries are in, unless the user already chose.
  void selectFirstItem();

  void showFolder(const QByteArray& folder);
  void list();
  QByteArray nativePathAt(const QModelIndex& index) const;
  // Not open(): that would hide QDialog::open().
  void openPaths(const QList<QByteArray>& paths);
  void sayNothingIsAt(const QByteArray& path);
  bool canChoose(const QByteArray& path) const;
  QList<QByteArray> selectedPaths() const;
  void goUp();
  void updateOpenButton();

  IconProvider icons_;
  QStandardItemModel model_;
  QTreeView* view_ = nullptr;
  QLineEdit* location_ = nullptr;
  QLabel* notice_ = nullptr;
  QToolButton* upButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QString folder_;
  QByteArray folderNative_;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
  QList<QByteArray> chosen_;
};

}  // namespace host::gui
