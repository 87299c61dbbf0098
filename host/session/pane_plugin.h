// The pane bundle, loaded at run time: the host is not linked against the pane, it opens the
// bundle's library and creates the pane through the library's one factory.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "finder/profile.h"
#include "finder/profile_names.h"
#include "platform/installer_pane.h"

namespace host {

// The class of this build's own pane, the profile's: the pane run without --bundle or --pane.
inline constexpr const char* kPaneClassName = finder::kPaneClassName;

struct PanePluginLoad;
PanePluginLoad loadPanePlugin(const std::string& bundlePath,
                              const std::optional<std::string>& className);

class PanePlugin {
 public:
  // Unloads the library: every pane it made must be gone by then.
  ~PanePlugin();
  PanePlugin(const PanePlugin&) = delete;
  PanePlugin& operator=(const PanePlugin&) = delete;

  // A pane on services, which must outlive it; none when the library gives none or one of another
  // class than the bundle names.
  std::unique_ptr<platform::InstallerPane> createPane(const platform::PaneServices& services) const;
  // The pane's class and the application it serves, as its bundle states them.
  const finder::PaneProfile& profile() const { return profile_; }

 private:
  friend PanePluginLoad loadPanePlugin(const std::string& bundlePath,
                                       const std::optional<std::string>& className);
  PanePlugin(void* handle, finder::PaneProfile profile, void* factory);

  void* handle_;
  // Its className is the one the bundle's Info.plist names as its principal class.
  finder::PaneProfile profile_;
  void* factory_;
};

struct PanePluginLoad {
  std::unique_ptr<PanePlugin> plugin;  // none on failure
  std::string error;                   // one line saying what is wrong with the bundle
};

// Opens the bundle at bundlePath: its Contents/Info.plist names the library (CFBundleExecutable,
// kept in Contents/Linux/) and the pane class (NSPrincipalClass), which must be className when one
// is given, else a class name. Its profile is read as paneProfileOf reads it.
PanePluginLoad loadPanePlugin(const std::string& bundlePath,
                              const std::optional<std::string>& className);

struct PaneProfileRead {
  std::optional<finder::PaneProfile> profile;  // none on failure
  std::string error;                           // one line saying what is wrong with the bundle
};
// The profile of the pane bundle at bundlePath, whose class must be className: this build's own
// for its own class, else the six constants its Info.plist holds under their own names. Reads
// only the Info.plist, so a root that judges a hand-off runs none of the pane's code.
PaneProfileRead paneProfileOf(const std::string& bundlePath, const std::string& className);

// The panes that come with the program: its own and each <class>.bundle beside it, by class,
// in byte order.
std::vector<std::string> paneClassNames();
// The bundle of the pane of className that comes with the program.
std::string paneBundlePath(std::string_view className);
// The bundle of the program's own pane.
std::string defaultPaneBundlePath();

}  // namespace host
