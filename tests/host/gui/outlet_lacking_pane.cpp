// A pane library whose pane has the combo box and the text cell of its view but no Browse button,
// for the host to refuse when it connects the view.
#include "finder/profile_names.h"
#include "pane/plugin_exports.h"
#include "platform/installer_pane.h"

namespace {

struct KeysAsTexts : platform::PaneBundle {
  std::string localizedStringForKey(const std::string& key, const std::optional<std::string>&,
                                    const std::optional<std::string>&) const override {
    return key;
  }
};

class OutletLackingPane : public platform::InstallerPane {
 public:
  explicit OutletLackingPane(const platform::PaneServices& services)
      : InstallerPane(services, std::make_unique<KeysAsTexts>()) {}

  std::string title() override { return "Pane"; }
  void didEnterPane(std::int32_t) override {}
  bool shouldExitPane(std::int32_t) override { return true; }
  std::string className() const override { return finder::kPaneClassName; }
  bool connectOutlet(std::string_view outlet, platform::ComboBox&) override {
    return outlet == "uiCSInstallations";
  }
  bool connectOutlet(std::string_view outlet, platform::TextFieldCell&) override {
    return outlet == "mPathOfSelectedApp";
  }
};

}  // namespace

extern "C" platform::InstallerPane* InstallerPaneCreate(const platform::PaneServices* services) {
  return new OutletLackingPane(*services);
}
