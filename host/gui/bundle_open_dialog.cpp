#include "host/gui/bundle_open_dialog.h"

#include <sys/stat.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStandardItem>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/gui/ui_text.h"
#include "host/session/browse_paths.h"
#include "platform/bundle_reader.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/folder_listing.h"
#include "platform/linux/untrusted_file.h"
#include "platform/path.h"

namespace host::gui {
namespace {

// A real icon is at most 1024 x 1024 pixels. What a header claims beyond this is no icon, and no
// image format's decoder may take more memory than the second bound on the way to the shown size.
constexpr qint64 kLargestDecodedIconPixels = qint64{4096} * 4096;
constexpr int kLargestDecodedIconMegabytes = 64;

// Something is at path, be it only a link that leads nowhere, as the terminal's prompt judges it.
bool somethingIsAt(const QByteArray& path) {
  struct stat info {};
  return ::lstat(path.constData(), &info) == 0;
}

// Whether the user has typed a path into the location field, rather than the folder shown.
bool holdsTypedPath(const QLineEdit& location) {
  return location.isModified() && !host::trimmed(location.text().toStdString()).empty();
}

}  // namespace

bool isApplicationBundle(const QByteArray& path) {
  const std::string folder = path.toStdString();
  if (!platform::isFolder(folder)) return false;
  if (platform::isApplicationBundleName(platform::lastComponent(folder))) return true;
  struct stat info {};
  return ::stat(platform::childPath(folder, "Contents/Info.plist").c_str(), &info) == 0 &&
         S_ISREG(info.st_mode);
}

bool isPlainFolder(const QByteArray& path) {
  return platform::isFolder(path.toStdString()) && !isApplicationBundle(path);
}

QIcon bundleIcon(const QFileInfo& bundle, const QSize& shown) {
  const std::string contents = QFile::encodeName(bundle.filePath()).toStdString() + "/Contents";
  const std::optional<platform::InfoStrings> info =
      platform::readInfoDictionaryFile(contents + "/Info.plist");
  if (!info || !info->iconFile) return {};
  const std::string& named = *info->iconFile;
  // Only a file of Resources itself: the name comes from the bundle, not from us.
  if (named.empty() || named.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return {};
  }
  QString name = QString::fromStdString(named);
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".icns");
  const std::optional<std::string> bytes =
      platform::readUntrustedFile(contents + "/Resources/" + QFile::encodeName(name).toStdString(),
                                  platform::kMaxIconBytes, platform::LastLink::kRefuse);
  if (!bytes || shown.isEmpty()) return {};

  const QByteArray data =
      QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer, QFileInfo(name).suffix().toLower().toLatin1());
  // A few kilobytes of PNG can spell an image of gigabytes; only as large as shown does it stay.
  const QSize full = reader.size();
  if (full.isValid() &&
      static_cast<qint64>(full.width()) * full.height() > kLargestDecodedIconPixels) {
    return {};
  }
  reader.setScaledSize(full.isValid() ? full.scaled(shown, Qt::KeepAspectRatio).boundedTo(full)
                                      : shown);
  const int previousLimit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(kLargestDecodedIconMegabytes);
  const QImage image = reader.read();
  QImageReader::setAllocationLimit(previousLimit);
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
  if (isApplicationBundle(QFile::encodeName(info.filePath()))) {
    const QString path = info.absoluteFilePath();
    if (const QIcon* known = bundleIcons_.object(path)) return *known;
    QIcon icon = bundleIcon(info, shown_);
    qint64 bytes = 0;
    if (icon.isNull()) {
      icon = genericApplicationIcon();
    } else {
      bytes = static_cast<qint64>(shown_.width()) * shown_.height() * 4;
    }
    bundleIcons_.insert(path, new QIcon(icon), 1 + bytes / 1024);
    return icon;
  }
  return QFileIconProvider::icon(info);
}

void BundleOpenDialog::IconProvider::setShownSize(const QSize& size) {
  if (size == shown_) return;
  shown_ = size;
  bundleIcons_.clear();
}

QString BundleOpenDialog::IconProvider::type(const QFileInfo& info) const {
  if (isApplicationBundle(QFile::encodeName(info.filePath()))) return uiText("Application");
  return info.isDir() ? uiText("Folder") : uiText("Document");
}

BundleOpenDialog::BundleOpenDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(uiText("Open"));
  setSizeGripEnabled(true);
  resize(640, 420);

  // TRANSLATORS: the middle column says what an item is (folder, application).
  model_.setHorizontalHeaderLabels({uiText("Name"), uiText("Kind"), uiText("Date Modified")});

  QBoxLayout* locationRow = makeLocationRow();
  QLabel* notice = makeNotice();
  QTreeView* view = makeItemView();
  QDialogButtonBox* buttons = makeButtons();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(locationRow);
  layout->addWidget(notice);
  layout->addWidget(view, 1);
  layout->addWidget(buttons);

  setTabOrder(location_, upButton_);
  setTabOrder(upButton_, view_);
  setDirectory(QDir::homePath());
  view_->setFocus();
}

QBoxLayout* BundleOpenDialog::makeLocationRow() {
  upButton_ = new QToolButton;
  upButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  upButton_->setToolTip(uiText("Enclosing folder (Alt+Up)"));
  upButton_->setAccessibleName(uiText("Enclosing folder"));
  upButton_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  connect(upButton_, &QToolButton::clicked, this, &BundleOpenDialog::goUp);

  location_ = new QLineEdit;
  location_->setAccessibleName(uiText("Location"));
  location_->setClearButtonEnabled(true);
  connect(location_, &QLineEdit::textEdited, this, &BundleOpenDialog::updateOpenButton);
  connect(location_, &QLineEdit::textEdited, this, [this] { notice_->hide(); });
  auto* locationLabel = new QLabel(uiText("&Location:"));
  locationLabel->setBuddy(location_);

  auto* row = new QHBoxLayout;
  row->addWidget(locationLabel);
  row->addWidget(location_, 1);
  row->addWidget(upButton_);
  return row;
}

QLabel* BundleOpenDialog::makeNotice() {
  notice_ = new QLabel;
  // It names paths, which are never markup.
  notice_->setTextFormat(Qt::PlainText);
  notice_->setWordWrap(true);
  // However long the path, the dialog keeps its width.
  notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  notice_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  notice_->hide();
  return notice_;
}

QTreeView* BundleOpenDialog::makeItemView() {
  view_ = new QTreeView;
  view_->setModel(&model_);
  view_->setAccessibleName(uiText("Items in the folder"));
  view_->setRootIsDecorated(false);
  view_->setItemsExpandable(false);
  view_->setUniformRowHeights(true);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Kind and Date Modified as wide as their titles and items need in every language, where Qt's
  // default width cut "Date Modified" and the Japanese titles; the name takes what is left.
  view_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  view_->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
  view_->header()->setStretchLastSection(false);
  // Return reaches the Open button; a double-click opens the item under the pointer.
  connect(view_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
    const QByteArray path = nativePathAt(index);
    if (path.isEmpty()) return;
    if (isPlainFolder(path)) {
      showFolder(path);
    } else {
      openPaths({path});
    }
  });
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &BundleOpenDialog::updateOpenButton);
  return view_;
}

QDialogButtonBox* BundleOpenDialog::makeButtons() {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
  openButton_ = buttons->button(QDialogButtonBox::Open);
  // Qt's standard captions would stay English: its own translations are not loaded.
  openButton_->setText(uiText("&Open"));
  buttons->button(QDialogButtonBox::Cancel)->setText(uiText("Cancel"));
  openButton_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &BundleOpenDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &BundleOpenDialog::reject);
  return buttons;
}

void BundleOpenDialog::setAllowsMultipleSelection(bool allows) {
  view_->setSelectionMode(allows ? QAbstractItemView::ExtendedSelection
                                 : QAbstractItemView::SingleSelection);
}

void BundleOpenDialog::setDirectory(const QString& folder) {
  setDirectory(QFile::encodeName(folder));
}

void BundleOpenDialog::setDirectory(const QByteArray& folder) {
  const std::string path = folder.toStdString();
  showFolder(QByteArray::fromStdString(platform::absolutePath(path).value_or(path)));
}

void BundleOpenDialog::showFolder(const QByteArray& folder) {
  if (!platform::isFolder(folder.toStdString())) return;
  folderNative_ = folder;
  folder_ = QFile::decodeName(folder);
  notice_->hide();
  list();
  // As the terminal shows it, which the field reads back when it is typed over.
  location_->setText(shownName(folderNative_));
  upButton_->setEnabled(folder_ != QLatin1String("/"));
  if (isVisible()) selectFirstItem();
  updateOpenButton();
}

// The folder's entries read by their bytes, so that a name that is not valid UTF-8 is listed too,
// shown as the terminal shows it (Acme\377, not Acme and U+FFFD), and opened by its own bytes.
void BundleOpenDialog::list() {
  model_.removeRows(0, model_.rowCount());
  struct Entry {
    QByteArray path;
    QString name;
    bool folder;
  };
  std::vector<Entry> entries;
  const std::string folder = folderNative_.toStdString();
  for (const platform::FolderEntry& entry :
       platform::folderEntriesAt(folder, platform::HiddenEntries::kLeftOut)
           .value_or(std::vector<platform::FolderEntry>{})) {
    const QByteArray path = QByteArray::fromStdString(platform::childPath(folder, entry.name));
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) continue;
    entries.push_back({path, shownName(entry.name), S_ISDIR(info.st_mode)});
  }
  // Folders first, then by name as a person reads it.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.path < b.path;
  });
  const QFileIconProvider plain;
  const int side = view_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view_);
  const QSize shown = view_->iconSize().isValid() ? view_->iconSize() : QSize(side, side);
  icons_.setShownSize(shown * view_->devicePixelRatio());
  for (const Entry& entry : entries) {
    struct stat info {};
    ::stat(entry.path.constData(), &info);
    const QFileInfo file(QFile::decodeName(entry.path));
    const bool bundle = entry.folder && isApplicationBundle(entry.path);
    auto* name = new QStandardItem(entry.name);
    name->setData(entry.path, kNativePathRole);
    name->setToolTip(plainToolTip(entry.name));
    QString type;
    if (bundle) {
      name->setIcon(icons_.icon(file));
      type = uiText("Application");
    } else if (entry.folder) {
      name->setIcon(plain.icon(QFileIconProvider::Folder));
      type = uiText("Folder");
    } else {
      name->setIcon(plain.icon(QFileIconProvider::File));
      type = file.exists() ? icons_.type(file) : uiText("Document");
    }
    auto* kind = new QStandardItem(type);
    auto* modified = new QStandardItem(QLocale().toString(
        QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec), QLocale::ShortFormat));
    for (QStandardItem* item : {name, kind, modified}) item->setEditable(false);
    model_.appendRow({name, kind, modified});
  }
}

QModelIndex BundleOpenDialog::indexOf(const QString& path) const {
  // As shown: a byte that is not UTF-8 matches the U+FFFD it is shown as.
  const QString wanted = QFile::decodeName(
      QByteArray::fromStdString(platform::normalPath(QFile::encodeName(path).toStdString())));
  for (int row = 0; row < model_.rowCount(); ++row) {
    const QModelIndex index = model_.index(row, 0);
    if (QFile::decodeName(index.data(kNativePathRole).toByteArray()) == wanted) return index;
  }
  return {};
}

QString BundleOpenDialog::pathAt(const QModelIndex& index) const {
  return QFile::decodeName(nativePathAt(index));
}

QByteArray BundleOpenDialog::nativePathAt(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  return model_.index(index.row(), 0).data(kNativePathRole).toByteArray();
}

void BundleOpenDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  selectFirstItem();
}

void BundleOpenDialog::selectFirstItem() {
  // Where folders may be chosen, Open with nothing selected chooses the folder shown.
  if (canChooseDirectories_ || view_->selectionModel()->hasSelection()) return;
  const QModelIndex first = model_.index(0, 0);
  if (!first.isValid()) return;
  // Current and selected together, so that the first Down goes to the second item.
  view_->selectionModel()->setCurrentIndex(
      first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void BundleOpenDialog::accept() {
  if (holdsTypedPath(*location_)) {
    // As the terminal reads a path, but as it stands: a name here may hold quotes.
    openPaths({QByteArray::fromStdString(
        host::browsedPath(QFile::encodeName(location_->text()).toStdString(),
                          folderNative_.toStdString(), host::Quoting::kAsTyped))});
    return;
  }
  const QList<QByteArray> selected = selectedPaths();
  // With nothing selected, Open chooses the folder shown, where folders may be chosen.
  if (selected.isEmpty() && canChooseDirectories_) {
    chosen_ = {folderNative_};
    QDialog::accept();
    return;
  }
  openPaths(selected);
}

void BundleOpenDialog::openPaths(const QList<QByteArray>& paths) {
  if (paths.isEmpty()) return;
  for (const QByteArray& path : paths) {
    if (!somethingIsAt(path)) return sayNothingIsAt(path);
  }
  if (paths.size() == 1 && isPlainFolder(paths.first()) && !canChooseDirectories_) {
    showFolder(paths.first());
    return;
  }
  for (const QByteArray& path : paths) {
    if (!canChoose(path)) {
      QApplication::beep();
      return;
    }
  }
  chosen_ = paths;
  QDialog::accept();
}

void BundleOpenDialog::sayNothingIsAt(const QByteArray& path) {
  const auto sentence = [this](const QString& shown) {
    return QString::fromStdString(fill(host::tr("Nothing is at %s."),
                                       {isolatedPath(shown, layoutDirection()).toStdString()}));
  };
  // Escaped from its bytes, so that a stray byte shows as itself rather than as U+FFFD.
  const QString shown = shownName(path);
  // A long path is elided in the middle to the width the items have, so that it neither widens
  // the dialog nor loses its end; the tooltip holds it whole.
  const QFontMetrics metrics = notice_->fontMetrics();
  const int room =
      std::max(view_->width() - metrics.horizontalAdvance(sentence(QString())), view_->width() / 2);
  notice_->setText(sentence(metrics.elidedText(shown, Qt::ElideMiddle, room)));
  notice_->setToolTip(plainToolTip(sentence(shown)));
  notice_->show();
  // Read out as well, since the focus stays in the field to mend the path.
  QAccessibleEvent alert(notice_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  location_->setFocus();
}

QStringList BundleOpenDialog::chosenPaths() const {
  QStringList paths;
  for (const QByteArray& path : chosen_) paths.append(QFile::decodeName(path));
  return paths;
}

bool BundleOpenDialog::canChoose(const QByteArray& path) const {
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return false;
  if (S_ISDIR(info.st_mode) && isApplicationBundle(path)) return canChooseFiles_;
  if (S_ISDIR(info.st_mode)) return canChooseDirectories_;
  return canChooseFiles_;
}

QList<QByteArray> BundleOpenDialog::selectedPaths() const {
  QList<QByteArray> paths;
  for (const QModelIndex& index : view_->selectionModel()->selectedRows()) {
    paths.append(nativePathAt(index));
  }
  return paths;
}

void BundleOpenDialog::goUp() {
  if (folderNative_ == "/" || !folderNative_.startsWith('/')) return;
  showFolder(QByteArray::fromStdString(platform::parentPath(folderNative_.toStdString())));
}

void BundleOpenDialog::updateOpenButton() {
  const bool typed = holdsTypedPath(*location_);
  openButton_->setEnabled(typed || canChooseDirectories_ ||
                          view_->selectionModel()->hasSelection());
}

}  // namespace host::gui
