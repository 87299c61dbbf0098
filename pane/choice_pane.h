// The choice pane: asks into which installed copy of the target application the plug-in goes and
// hands that installation folder to the rest of the installation. Its class bears the name the
// profile gives it; ChoicePane names it whatever the profile.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/installation_list.h"
#include "finder/profile_names.h"
#include "platform/installer_pane.h"

class INSTALLPANE_PANE_CLASS : public platform::InstallerPane {
 public:
  using platform::InstallerPane::InstallerPane;

  // The host connects the three outlets when it loads the view, before it calls anything else.

  std::string GetLocalizedString(const std::string& key) const;
  std::unique_ptr<platform::MetadataQuery> createQuery();
  void setupAndStartQuery();
  void discoveredFiles(const platform::Notification& notification);
  std::string title() override;
  void didEnterPane(std::int32_t direction) override;
  bool shouldExitPane(std::int32_t direction) override;
  void browseBtnClick(platform::Control& sender);
  void installationChanged(platform::Control& sender);
  bool setVisibilityForFile(const std::string& path, bool isDirectory, bool isVisible);

  std::string className() const override { return finder::kPaneClassName; }
  bool connectOutlet(std::string_view outlet, platform::ComboBox& control) override;
  bool connectOutlet(std::string_view outlet, platform::Button& control) override;
  bool connectOutlet(std::string_view outlet, platform::TextFieldCell& control) override;
  bool sendAction(std::string_view action, platform::Control& sender) override;
  std::optional<std::vector<std::string>> listValueForKey(std::string_view key) const override;
  std::optional<std::string> localizedText(const std::string& key) const override {
    return GetLocalizedString(key);
  }

 protected:
  platform::ComboBox* uiCSInstallations = nullptr;
  platform::Button* uiBrowseBtn = nullptr;
  platform::TextFieldCell* mPathOfSelectedApp = nullptr;
  std::optional<std::vector<std::string>> mBundles;
  std::optional<std::string> mVolume;
  std::unique_ptr<platform::MetadataQuery> mQuery;
  std::optional<std::vector<std::string>> mDisplayList;

 private:
  std::optional<std::string> selectedInstallationFolder() const;
  void showSelection(const std::string& folder);
  void showPaneAlert(const std::string& titleKey, const std::string& messageKey);
  bool setVisibility(const std::string& path, bool isDirectory, bool isVisible,
                     const platform::OpenFolder* opened);
  // The link cannot be made: the line, the alert, and the user stays on the step.
  bool refuseHandOff();
  std::string volumePrefix() const;
  finder::InstallationList collectPass(const std::vector<platform::MetadataItem>& results) const;
  void listPass(finder::InstallationList pass);

  // The user has chosen or browsed to an entry, or left the pane, either way, with an entry
  // selected, which hands it over: until the next reset a discovery finish never overrides that
  // choice. Leaving with nothing selected chooses nothing, so a later finish selects its first
  // entry and writes "PPATH" as any finish does.
  void noteUserChoice() { mChoiceMade = true; }
  bool mChoiceMade = false;
};

using ChoicePane = INSTALLPANE_PANE_CLASS;
