// Browsing: the user adds an installation that discovery did not list by choosing its bundle.
#include "finder/display_name.h"
#include "finder/installation_list.h"
#include "finder/installation_rules.h"
#include "pane/choice_pane.h"

void ChoicePane::browseBtnClick(platform::Control& /*sender*/) {
  const std::unique_ptr<platform::OpenPanel> panel = platform().openPanels.openPanel();
  if (!panel) return;
  panel->setCanChooseFiles(true);
  panel->setAllowsMultipleSelection(false);
  panel->setCanChooseDirectories(false);
  if (panel->runModal() != platform::OpenPanel::kModalResponseOK) return;
  const std::vector<platform::URL> chosen = panel->URLs();
  // A confirmation without an item chose nothing, like a cancel.
  if (chosen.empty()) return;
  const std::string path = chosen.front().path();

  const std::optional<platform::BundleFacts> bundle = platform().bundleReader.bundleWithPath(path);
  if (!bundle) {
    showPaneAlert("Error", "ErrorAppNotSelected");
    return;
  }
  const std::string folder = platform::installationFolder(bundle->bundlePath);
  if (!bundle->identifier || !bundle->version) {
    showPaneAlert("Error", "ErrorAppNotSelected");
    return;
  }
  // No type rule here: a qualifying bundle is accepted whatever its package type.
  if (!finder::browseTest(*bundle, finder::builtInPane().app)) {
    showPaneAlert("Error", "ErrorAppNotSelected");
    return;
  }
  if (mBundles && finder::listsFolder(*mBundles, folder, platform().fileSystem)) {
    showPaneAlert("Warning", "ErrorAppAlreadyExists");
    return;
  }

  const std::string name = finder::getDisplayName(uiCSInstallations->objectValues());
  uiCSInstallations->addItemWithObjectValue(name);
  uiCSInstallations->selectItemAtIndex(uiCSInstallations->numberOfItems() - 1);
  if (mBundles) {
    mBundles->push_back(folder);
  } else {
    mBundles.emplace({folder});
  }
  noteUserChoice();
  if (const std::optional<std::string> selected = selectedInstallationFolder()) {
    showSelection(*selected);
  }
}
