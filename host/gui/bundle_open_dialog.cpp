#include "host/gui/bundle_open_dialog.h"

#include <plist/plist.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdlib>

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

QIcon bundleIcon(const QFileInfo& bundle) {
  const QDir contents(QDir(bundle.filePath()).filePath(QStringLiteral("Contents")));
  QFile file(contents.filePath(QStringLiteral("Info.plist")));
  // An Info.plist is small; a larger file is no information dictionary worth an icon.
  constexpr qint64 kLargest = 4 * 1024 * 1024;
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest) return {};
  const QByteArray bytes = file.read(kLargest);
  plist_t root = nullptr;
  plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
  if (root == nullptr) return {};
  QString name;
  if (plist_get_node_type(root) == PLIST_DICT) {
    if (plist_t node = plist_dict_get_item(root, "CFBundleIconFile");
        node != nullptr && plist_get_node_type(node) == PLIST_STRING) {
      char* text = nullptr;
      plist_get_string_val(node, &text);
      name = QString::fromUtf8(text);
      std::free(text);
    }
  }
  plist_free(root);
  // Only a file of Resources itself: the name comes from the bundle, not from us.
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".icns");
  const QImage image(contents.filePath(QStringLiteral("Resources/") + name));
  if (image.isNull()) return {};
  return QIcon(QPixmap::fromImage(image));
}

QIcon genericApplicationIcon() {
  // Drawn here: a window on a rounded tile, in the palette's highlight colour.
  QIcon icon;
  for (const int size : {16, 32, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tile = QApplication::palette().color(QPalette::Highlight);
    const qreal edge = size / 16.0;
    const QRectF outer(edge, edge, size - 2 * edge, size - 2 * edge);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(outer, size / 5.0, size / 5.0);
    const QRectF window = outer.adjusted(size / 5.0, size / 4.0, -size / 5.0, -size / 4.5);
    painter.setBrush(Qt::white);
    painter.drawRect(window);
    painter.setBrush(tile.darker(140));
    painter.drawRect(QRectF(window.left(), window.top(), window.width(), window.height() / 4));
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

QIcon BundleOpenDialog::IconProvider::icon(const QFileInfo& info) const {
  if (isApplicationBundle(info)) {
    const QString path = info.absoluteFilePath();
    if (const auto known = bundleIcons_.constFind(path); known != bundleIcons_.constEnd()) {
      return *known;
    }
    QIcon icon = bundleIcon(info);
    if (icon.isNull()) icon = genericApplicationIcon();
    bundleIcons_.insert(path, icon);
    return icon;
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
      open({info.absoluteFilePath()});
    }
  });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &BundleOpenDialog::updateOpenButton);
  // The entries come in on the model's own thread; the first is selected once they are sorted.
  connect(&model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
    if (QDir::cleanPath(loaded) != folder_) return;
    QTimer::singleShot(0, this, &BundleOpenDialog::selectFirstItem);
  });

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

void BundleOpenDialog::selectFirstItem() {
  // Where folders may be chosen, Open with nothing selected chooses the folder shown.
  if (canChooseDirectories_ || view_->selectionModel()->hasSelection()) return;
  const QModelIndex first = model_.index(0, 0, view_->rootIndex());
  if (!first.isValid()) return;
  // Current and selected together, so that the first Down goes to the second item.
  view_->selectionModel()->setCurrentIndex(
      first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BundleOpenDialog::accept() {
  if (location_->isModified() && !location_->text().trimmed().isEmpty()) {
    open({resolvedPath(location_->text(), folder_)});
    return;
  }
  const QStringList selected = selectedPaths();
  // With nothing selected, Open chooses the folder shown, where folders may be chosen.
  if (selected.isEmpty() && canChooseDirectories_) {
    chosen_ = QStringList{folder_};
    QDialog::accept();
    return;
  }
  open(selected);
}

void BundleOpenDialog::open(const QStringList& paths) {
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
