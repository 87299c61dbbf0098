// The pane's texts, its title, showing the selected installation, its alerts, and the connections
// its view makes.
#include <cstddef>

#include "finder/profile.h"
#include "pane/in_design_cc2014.h"

std::string InDesignCC2014::GetLocalizedString(const std::string& key) const {
  const std::string displayName = cCSAppDisplayName;
  const std::string text = bundleForClass().localizedStringForKey(key, std::nullopt, std::nullopt);
  // A plain replacement, not formatting: the name itself is never searched again. Built anew, so
  // that a table of nothing but placeholders costs its length, not its length squared.
  constexpr std::string_view kPlaceholder = "%@";
  std::string shown;
  std::size_t from = 0;
  for (std::size_t at = text.find(kPlaceholder); at != std::string::npos;
       at = text.find(kPlaceholder, from)) {
    shown.append(text, from, at - from).append(displayName);
    from = at + kPlaceholder.size();
  }
  return shown.append(text, from);
}

std::string InDesignCC2014::title() {
  uiCSInstallations->setSelectable(false);
  uiBrowseBtn->setTitle(GetLocalizedString("Browse"));
  return GetLocalizedString("PaneTitle");
}

void InDesignCC2014::installationChanged(platform::Control& /*sender*/) {
  const std::optional<std::string> folder = selectedInstallationFolder();
  if (!folder) return;
  noteUserChoice();
  showSelection(*folder);
}

// The folder of the combo box's selected item. An index for which mBundles has no entry would
// mean the list is out of step with the combo box; it counts as no selection wherever the pane
// asks, so nothing is shown, stored or linked for it.
std::optional<std::string> InDesignCC2014::selectedInstallationFolder() const {
  const long index = uiCSInstallations->indexOfSelectedItem();
  if (index < 0 || !mBundles || static_cast<std::size_t>(index) >= mBundles->size()) {
    return std::nullopt;
  }
  return (*mBundles)[static_cast<std::size_t>(index)];
}

void InDesignCC2014::showSelection(const std::string& folder) {
  uiCSInstallations->setToolTip(folder);
  mPathOfSelectedApp->setTitle(folder);
}

void InDesignCC2014::showPaneAlert(const std::string& titleKey, const std::string& messageKey) {
  // No captions: the alert has the platform's default button alone. Its result tells nothing.
  platform().alertPanel.runAlertPanel(GetLocalizedString(titleKey), GetLocalizedString(messageKey),
                                      std::nullopt, std::nullopt, std::nullopt);
}

bool InDesignCC2014::connectOutlet(std::string_view outlet, platform::ComboBox& control) {
  if (outlet != "uiCSInstallations") return false;
  uiCSInstallations = &control;
  return true;
}

bool InDesignCC2014::connectOutlet(std::string_view outlet, platform::Button& control) {
  if (outlet != "uiBrowseBtn") return false;
  uiBrowseBtn = &control;
  return true;
}

bool InDesignCC2014::connectOutlet(std::string_view outlet, platform::TextFieldCell& control) {
  if (outlet != "mPathOfSelectedApp") return false;
  mPathOfSelectedApp = &control;
  return true;
}

bool InDesignCC2014::sendAction(std::string_view action, platform::Control& sender) {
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

std::optional<std::vector<std::string>> InDesignCC2014::listValueForKey(
    std::string_view key) const {
  if (key == "mBundles") return mBundles;
  if (key == "mDisplayList") return mDisplayList;
  return std::nullopt;
}
