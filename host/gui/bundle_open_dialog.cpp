#include "host/gui/bundle_open_dialog.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace host::gui {
namespace {

constexpr int kSizeColumn = 1;

QString resolvedPath(const QString& typed, const QString& folder) {
  QString path = typed.trimmed();
  if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
    path.replace(0, 1, QDir::homePath());
  }
  return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

}  // namespace

bool isApplicationBundle(const QFileInfo& info) {
  if (!info.isDir()) return false;
  if (info.fileName().endsWith(QLatin1String(".app"), Qt::CaseInsensitive)) return true;
  return QFileInfo(QDir(info.filePath()).filePath(QStringLiteral("Contents/Info.plist"))).isFile();
}

QIcon BundleOpenDialog::IconProvider::icon(const QFileInfo& info) const {
  if (isApplicationBundle(info)) {
    return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                            QFileIconProvider::icon(QFileIconProvider::File));
  }
  return QFileIconProvider::icon(info);
}

QString BundleOpenDialog::IconProvider::type(const QFileInfo& info) const {
  if (isApplicationBundle(info)) return QStringLiteral("Application");
  return QFileIconProvider::type(info);
}

BundleOpenDialog::BundleOpenDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Open"));
  setSizeGripEnabled(true);
  resize(640, 420);

  model_.setIconProvider(&icons_);
  model_.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
  model_.setReadOnly(true);

  upButton_ = new QToolButton;
  upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  upButton_->setToolTip(tr("Enclosing folder (Alt+Up)"));
  upButton_->setAccessibleName(tr("Enclosing folder"));
  upButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  connect(upButton_, &QToolButton::clicked, this, &BundleOpenDialog::goUp);

  location_ = new QLineEdit;
  location_->setAccessibleName(tr("Location"));
  location_->setClearButtonEnabled(true);
  connect(location_, &QLineEdit::textEdited, this, &BundleOpenDialog::updateOpenButton);
  auto* locationLabel = new QLabel(tr("&Location:"));
  locationLabel->setBuddy(location_);

  view_ = new QTreeView;
  view_->setModel(&model_);
  view_->setAccessibleName(tr("Items in the folder"));
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setUniformRowHeights(true);
  view_->setSortingEnabled(true);
  view_->sortByColumn(0, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->hideColumn(kSizeColumn);
  view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  view_->header()->setStretchLastSection(false);
  // Return reaches the Open button; a double-click opens the item under the pointer.
  connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    const QFileInfo info(model_.filePath(index));
    if (info.isDir() && !isApplicationBundle(info)) {
      setDirectory(info.absoluteFilePath());
    } else {
      openPaths({info.absoluteFilePath()});
    }
  });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &BundleOpenDialog::updateOpenButton);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  openButton_ = buttons->button(QDialogButtonBox::Open);
  openButton_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &BundleOpenDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &BundleOpenDialog::reject);

  auto* locationRow = new QHBoxLayout;
  locationRow->addWidget(locationLabel);
  locationRow->addWidget(location_, 1);
  locationRow->addWidget(upButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(locationRow);
  layout->addWidget(view_, 1);
  layout->addWidget(buttons);

  setTabOrder(location_, upButton_);
  setTabOrder(upButton_, view_);
  setDirectory(QDir::homePath());
  view_->setFocus();
}

void BundleOpenDialog::setAllowsMultipleSelection(bool allows) {
  view_->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

void BundleOpenDialog::setDirectory(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) return;
  folder_ = QDir::cleanPath(info.absoluteFilePath());
  model_.setRootPath(folder_);
  view_->setRootIndex(model_.index(folder_));
  view_->clearSelection();
  location_->setText(folder_);
  upButton_->setEnabled(!QDir(folder_).isRoot());
  updateOpenButton();
}

void BundleOpenDialog::accept() {
  if (location_->isModified() && !location_->text().trimmed().isEmpty()) {
    openPaths({resolvedPath(location_->text(), folder_)});
    return;
  }
  const QStringList selected = selectedPaths();
  // With nothing selected, Open chooses the folder shown, where folders may be chosen.
  if (selected.isEmpty() && canChooseDirectories_) {
    chosen_ = QStringList{folder_};
    QDialog::accept();
    return;
  }
  openPaths(selected);
}

void BundleOpenDialog::openPaths(const QStringList& paths) {
  if (paths.isEmpty()) return;
  if (paths.size() == 1) {
    const QFileInfo info(paths.first());
    if (info.isDir() && !isApplicationBundle(info) && !canChooseDirectories_) {
      setDirectory(info.absoluteFilePath());
      return;
    }
  }
  QStringList chosen;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!canChoose(info)) {
      QApplication::beep();
      return;
    }
    chosen.append(QDir::cleanPath(info.absoluteFilePath()));
  }
  chosen_ = chosen;
  QDialog::accept();
}

bool BundleOpenDialog::canChoose(const QFileInfo& info) const {
  if (!info.exists()) return false;
  if (isApplicationBundle(info)) return canChooseFiles_;
  if (info.isDir()) return canChooseDirectories_;
  return canChooseFiles_;
}

QStringList BundleOpenDialog::selectedPaths() const {
  QStringList paths;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    paths.append(model_.filePath(index));
  }
  return paths;
}

void BundleOpenDialog::goUp() {
  QDir folder(folder_);
  if (folder.cdUp()) setDirectory(folder.absolutePath());
}

void BundleOpenDialog::updateOpenButton() {
  const bool typed = location_->isModified() && !location_->text().trimmed().isEmpty();
  openButton_->setEnabled(typed || canChooseDirectories_ ||
                          view_->selectionModel()->hasSelection());
}

}  // namespace host::gui
