// A file-open dialog in which an application bundle is one item, like a file.
#pragma once

#include <QDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QStringList>

class QFileInfo;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class QTreeView;

namespace host::gui {

// A folder whose name ends in ".app", or that holds Contents/Info.plist.
bool isApplicationBundle(const QFileInfo& info);

// Shows one folder at a time. Opening a plain folder (double-click, Return, or Open) enters it;
// opening a bundle or a file chooses it and closes the dialog, as long as that kind of item may
// be chosen. A path typed into the location field is opened the same way. Where folders may be
// chosen, Open chooses the selected folder, or the one shown when nothing is selected, and a
// double-click still enters it. Our own dialog rather
// than QFileDialog, which records its history in the user's settings each time it closes.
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

  // Shows the folder's items; a path that is no folder changes nothing.
  void setDirectory(const QString& folder);
  QString directory() const { return folder_; }

  // The absolute paths chosen, in order; empty until a choice was accepted.
  const QStringList& chosenPaths() const { return chosen_; }

  QTreeView* itemView() const { return view_; }
  QLineEdit* locationEdit() const { return location_; }
  QPushButton* openButton() const { return openButton_; }

  // Open: the location typed by the user, or else the selected items.
  void accept() override;

 private:
  class IconProvider : public QFileIconProvider {
   public:
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
  };

  // Not open(): that would hide QDialog::open().
  void openPaths(const QStringList& paths);
  bool canChoose(const QFileInfo& info) const;
  QStringList selectedPaths() const;
  void goUp();
  void updateOpenButton();

  // The model refers to the provider, so the provider is declared first and outlives it.
  IconProvider icons_;
  QFileSystemModel model_;
  QTreeView* view_ = nullptr;
  QLineEdit* location_ = nullptr;
  QToolButton* upButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QString folder_;
  bool canChooseFiles_ = true;
  bool canChooseDirectories_ = false;
  QStringList chosen_;
};

}  // namespace host::gui
