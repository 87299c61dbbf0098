// The file-open panel over our bundle-aware open dialog.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "host/gui/bundle_open_dialog.h"
#include "platform/open_panel.h"

namespace host::gui {

class QtOpenPanel : public platform::OpenPanel {
 public:
  // Runs the dialog modally and gives its QDialog result; the seam through which tests answer it.
  using Runner = std::function<int(BundleOpenDialog&)>;

  QtOpenPanel(QWidget* parent, QByteArray startFolder, Runner runner);

  void setCanChooseFiles(bool canChoose) override { canChooseFiles_ = canChoose; }
  void setAllowsMultipleSelection(bool allows) override { allowsMultipleSelection_ = allows; }
  void setCanChooseDirectories(bool canChoose) override { canChooseDirectories_ = canChoose; }
  // kModalResponseOK when the user confirmed a choice, 0 otherwise.
  int runModal() override;
  std::vector<platform::URL> URLs() const override;

 private:
  QPointer<QWidget> parent_;
  QByteArray startFolder_;
  Runner runner_;
  bool canChooseFiles_ = true;
  bool allowsMultipleSelection_ = false;
  bool canChooseDirectories_ = false;
  QList<QByteArray> chosen_;
};

// The window's open panels, each over its parent.
class QtOpenPanels {
 public:
  // Without a runner each panel runs its dialog with exec().
  explicit QtOpenPanels(QWidget* parent = nullptr, QtOpenPanel::Runner runner = {});

  void setParent(QWidget* parent) { parent_ = parent; }

  // A panel that opens in startFolder; empty for the home folder.
  std::unique_ptr<platform::OpenPanel> openPanel(const std::string& startFolder) const;

 private:
  QPointer<QWidget> parent_;
  QtOpenPanel::Runner runner_;
};

}  // namespace host::gui
