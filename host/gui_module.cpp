// Linked into installpane, Qt's libraries cost every command about 15 ms and 13 MiB of resident
// memory at start, the scan and the scripted discovery included; in a module of their own they cost
// only the window.
#include "host/gui_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "host/messages.h"

namespace host {

int runGuiModule(const PaneHostOptions& options, std::ostream& err) {
  std::string path = "installpane-gui.so";
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    const std::filesystem::path program(std::string(self, static_cast<std::size_t>(length)));
    path = (program.parent_path() / path).string();
  }
  // Never closed: Qt does not expect to be unloaded.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    err << "installpane: " << fill(tr("cannot load the desktop window: %s"), {::dlerror()}) << "\n";
    return 2;
  }
  const auto entry = reinterpret_cast<GuiModuleEntry>(::dlsym(module, kGuiModuleEntry));
  if (entry == nullptr) {
    err << "installpane: " << fill(tr("%s has no %s"), {path, kGuiModuleEntry}) << "\n";
    return 2;
  }
  return entry(&options);
}

}  // namespace host
