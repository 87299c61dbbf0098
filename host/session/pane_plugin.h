// The pane bundle, loaded at run time: the host is not linked against the pane, it opens the
// bundle's library and creates the pane through the library's one factory.
#pragma once

#include <memory>
#include <string>

#include "finder/profile_names.h"
#include "platform/installer_pane.h"

namespace host {

// The class the host loads as the pane, and so the name of its hand-off link: the profile's.
inline constexpr const char* kPaneClassName = finder::kPaneClassName;

struct PanePluginLoad;
PanePluginLoad loadPanePlugin(const std::string& bundlePath);

class PanePlugin {
 public:
  // Unloads the library: every pane it made must be gone by then.
  ~PanePlugin();
  PanePlugin(const PanePlugin&) = delete;
  PanePlugin& operator=(const PanePlugin&) = delete;

  // A pane on services, which must outlive it; none when the library gives none or one of another
  // class than the bundle names.
  std::unique_ptr<platform::InstallerPane> createPane(const platform::PaneServices& services) const;

 private:
  friend PanePluginLoad loadPanePlugin(const std::string& bundlePath);
  PanePlugin(void* handle, std::string principalClass, void* factory);

  void* handle_;
  // The class that the bundle's Info.plist names as its principal class.
  std::string principalClass_;
  void* factory_;
};

struct PanePluginLoad {
  std::unique_ptr<PanePlugin> plugin;  // none on failure
  std::string error;                   // one line saying what is wrong with the bundle
};

// Opens the bundle at bundlePath: its Contents/Info.plist names the library (CFBundleExecutable,
// kept in Contents/Linux/) and the pane class (NSPrincipalClass), which must be kPaneClassName.
PanePluginLoad loadPanePlugin(const std::string& bundlePath);

// The bundle that comes with the installpane program.
std::string defaultPaneBundlePath();

}  // namespace host
