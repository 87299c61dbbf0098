#include "host/gui/gui_wizard.h"

#include <QEventLoop>
#include <QFileInfo>

namespace host::gui {
namespace {

// The panel opens where installations usually are: the destination's Applications folder.
std::string browseStartFolder(const std::optional<std::string>& destination) {
  const std::string volume = destination && destination->size() > 1 ? *destination : "";
  const std::string applications = volume + "/Applications";
  if (QFileInfo(QString::fromStdString(applications)).isDir()) return applications;
  return volume;
}

}  // namespace

std::variant<std::unique_ptr<GuiWizard>, std::string> GuiWizard::create(
    platform::InstallerPane& pane, HostSection& section, const std::string& paneBundlePath,
    const GuiServices& services) {
  auto loaded = loadPaneView(paneBundlePath, pane);
  if (auto* problem = std::get_if<std::string>(&loaded)) return *problem;
  return std::unique_ptr<GuiWizard>(new GuiWizard(
      std::move(std::get<std::unique_ptr<PaneView>>(loaded)), pane, section, services));
}

GuiWizard::GuiWizard(std::unique_ptr<PaneView> view, platform::InstallerPane& pane,
                     HostSection& section, const GuiServices& services)
    : services_(services),
      view_(std::move(view)),
      wizard_(pane, section),
      window_(wizard_, *view_->widget()) {
  services_.alertPanel.setParent(&window_);
  services_.openPanels.setParent(&window_);
  if (services_.queries) {
    services_.queries->setGatheringChanged(
        [this](bool gathering) { window_.setGathering(gathering); });
    window_.setGathering(services_.queries->isGathering());
  }
  QObject::connect(&window_, &WizardWindow::stepChanged, &window_, [this](Wizard::Step step) {
    if (step == Wizard::Step::kPane) {
      services_.openPanels.setStartFolder(browseStartFolder(wizard_.destination()));
    }
  });
}

GuiWizard::~GuiWizard() {
  if (services_.queries) services_.queries->setGatheringChanged({});
  services_.alertPanel.setParent(nullptr);
  services_.openPanels.setParent(nullptr);
}

int GuiWizard::run() {
  QEventLoop loop;
  const QMetaObject::Connection finished =
      QObject::connect(&window_, &WizardWindow::finished, &loop, [&loop] { loop.exit(0); });
  const QMetaObject::Connection cancelled =
      QObject::connect(&window_, &WizardWindow::cancelled, &loop, [&loop] { loop.exit(1); });
  window_.show();
  window_.raise();
  window_.activateWindow();
  const int code = loop.exec();
  QObject::disconnect(finished);
  QObject::disconnect(cancelled);
  return code;
}

int runGuiWizard(platform::InstallerPane& pane, HostSection& section,
                 const std::string& paneBundlePath, const GuiServices& services,
                 std::ostream& errors) {
  auto created = GuiWizard::create(pane, section, paneBundlePath, services);
  if (auto* problem = std::get_if<std::string>(&created)) {
    errors << "installpane: " << *problem << '\n';
    return 1;
  }
  return std::get<std::unique_ptr<GuiWizard>>(created)->run();
}

}  // namespace host::gui
