// The pane's texts, its title, showing the selected installation, its alerts, and the connections
// its view makes.
#include <cstddef>

#include "finder/display_name.h"
#include "finder/profile.h"
#include "pane/choice_pane.h"

std::string ChoicePane::GetLocalizedString(const std::string& key) const {
  return finder::withDisplayName(
      bundleForClass().localizedStringForKey(key, std::nullopt, std::nullopt), cCSAppDisplayName);
}

std::string ChoicePane::title() {
  uiCSInstallations->setSelectable(false);
  uiBrowseBtn->setTitle(GetLocalizedString("Browse"));
  return GetLocalizedString("PaneTitle");
}

void ChoicePane::installationChanged(platform::Control& /*sender*/) {
  const std::optional<std::string> folder = selectedInstallationFolder();
  if (!folder) return;
  noteUserChoice();
  showSelection(*folder);
}

// The folder of the combo box's selected item. An index for which mBundles has no entry would
// mean the list is out of step with the combo box; it counts as no selection wherever the pane
// asks, so nothing is shown, stored or linked for it.
std::optional<std::string> ChoicePane::selectedInstallationFolder() const {
  const long index = uiCSInstallations->indexOfSelectedItem();
  if (index < 0 || !mBundles || static_cast<std::size_t>(index) >= mBundles->size()) {
    return std::nullopt;
  }
  return (*mBundles)[static_cast<std::size_t>(index)];
}

void ChoicePane::showSelection(const std::string& folder) {
  uiCSInstallations->setToolTip(folder);
  mPathOfSelectedApp->setTitle(folder);
}

void ChoicePane::showPaneAlert(const std::string& titleKey, const std::string& messageKey) {
  // No captions: the alert has the platform's default button alone. Its result tells nothing.
  platform().alertPanel.runAlertPanel(GetLocalizedString(titleKey), GetLocalizedString(messageKey),
                                      std::nullopt, std::nullopt, std::nullopt);
}

bool ChoicePane::connectOutlet(std::string_view outlet, platform::ComboBox& control) {
  if (outlet != "uiCSInstallations") return false;
  uiCSInstallations = &control;
  return true;
}

bool ChoicePane::connectOutlet(std::string_view outlet, platform::Button& control) {
  if (outlet != "uiBrowseBtn") return false;
  uiBrowseBtn = &control;
  return true;
}

bool ChoicePane::connectOutlet(std::string_view outlet, platform::TextFieldCell& control) {
  if (outlet != "mPathOfSelectedApp") return false;
  mPathOfSelectedApp = &control;
  return true;
}

bool ChoicePane::sendAction(std::string_view action, platform::Control& sender) {
  if (action == "installationChanged:") {
    installationChanged(sender);
    return true;
  }
  if (action == "browseBtnClick:") {
    browseBtnClick(sender);
    return true;
  }
  return false;
}

std::optional<std::vector<std::string>> ChoicePane::listValueForKey(std::string_view key) const {
  if (key == "mBundles") return mBundles;
  if (key == "mDisplayList") return mDisplayList;
  return std::nullopt;
}
