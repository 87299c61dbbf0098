#include "host/gui/gui_wizard.h"

#include <QEventLoop>
#include <QFileInfo>
#include <variant>

#include "host/gui/view_loader.h"
#include "host/gui/wizard_window.h"
#include "host/wizard.h"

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

int runGuiWizard(platform::InstallerPane& pane, HostSection& section,
                 const std::string& paneBundlePath, const GuiServices& services,
                 std::ostream& errors) {
  auto loaded = loadPaneView(paneBundlePath, pane);
  if (auto* problem = std::get_if<std::string>(&loaded)) {
    errors << "installpane: " << *problem << '\n';
    return 1;
  }
  PaneView& view = *std::get<std::unique_ptr<PaneView>>(loaded);

  Wizard wizard(pane, section);
  WizardWindow window(wizard, *view.widget());
  services.alertPanel.setParent(&window);
  services.openPanels.setParent(&window);
  if (services.queries) {
    services.queries->setGatheringChanged(
        [&window](bool gathering) { window.setGathering(gathering); });
    window.setGathering(services.queries->isGathering());
  }

  QEventLoop loop;
  QObject::connect(&window, &WizardWindow::stepChanged, &window, [&](Wizard::Step step) {
    if (step == Wizard::Step::kPane) {
      services.openPanels.setStartFolder(browseStartFolder(wizard.destination()));
    }
  });
  QObject::connect(&window, &WizardWindow::finished, &loop, [&loop] { loop.exit(0); });
  QObject::connect(&window, &WizardWindow::cancelled, &loop, [&loop] { loop.exit(1); });
  window.show();
  const int code = loop.exec();

  if (services.queries) services.queries->setGatheringChanged({});
  services.alertPanel.setParent(nullptr);
  services.openPanels.setParent(nullptr);
  return code;
}

}  // namespace host::gui
