/*
 * A panel builds a new dialog from its stored settings on each run and keeps the confirmed paths
 * for URLs(), so runModal() has to come first.
 */
#include "host/gui/qt_open_panel.h"

namespace host::gui {

QtOpenPanel::QtOpenPanel(QWidget* parent, QByteArray startFolder, Runner runner)
    : parent_(parent), startFolder_(std::move(startFolder)), runner_(std::move(runner)) {}

int QtOpenPanel::runModal() {
  // Cleared before the dialog opens, so that a cancelled second run leaves URLs() empty instead of
  // repeating the earlier choice.
  chosen_.clear();
  BundleOpenDialog dialog(parent_);
  dialog.setCanChooseFiles(canChooseFiles_);
  dialog.setCanChooseDirectories(canChooseDirectories_);
  dialog.setAllowsMultipleSelection(allowsMultipleSelection_);
  if (!startFolder_.isEmpty()) dialog.setDirectory(startFolder_);

  const int result = runner_ ? runner_(dialog) : dialog.exec();
  // Accepting without a path counts as cancelling, so kModalResponseOK means that URLs() has at
  // least one entry.
  if (result != QDialog::Accepted || dialog.chosenNativePaths().isEmpty()) return 0;
  chosen_ = dialog.chosenNativePaths();
  return kModalResponseOK;
}

std::vector<platform::URL> QtOpenPanel::URLs() const {
  std::vector<platform::URL> urls;
  urls.reserve(static_cast<std::size_t>(chosen_.size()));
  for (const QByteArray& path : chosen_) urls.emplace_back(path.toStdString());
  return urls;
}

QtOpenPanels::QtOpenPanels(QWidget* parent, QtOpenPanel::Runner runner)
    : parent_(parent), runner_(std::move(runner)) {}

std::unique_ptr<platform::OpenPanel> QtOpenPanels::openPanel(const std::string& startFolder) const {
  // If the parent widget has been destroyed, parent_ is null here and the panel gets no parent.
  return std::make_unique<QtOpenPanel>(parent_, QByteArray::fromStdString(startFolder), runner_);
}

}  // namespace host::gui
