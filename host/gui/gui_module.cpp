// Linked into installpane, Qt's libraries cost every command about 15 ms and 13 MiB of resident
// memory at start, the scan and the scripted discovery included; in a module of their own they cost
// only the window.
#include "host/gui/gui_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <string>

#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/messages.h"
#include "host/session/program_files.h"

namespace host {

int runGuiModule(const SessionOptions& options, std::ostream& err) {
  // Installed in a folder of its own: CPack would run ldconfig for a module directly below a
  // library folder, as if it were a library for others to link.
  const std::string path = programFile("installpane-gui.so", "window");
  // Without the window's package there is no module at all: the user needs the package's name,
  // not the file the loader missed.
  struct stat file {};
  if (::stat(path.c_str(), &file) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return fail(err, options.command,
                fill(tr("--ui gui needs the %s package: install it, or use --ui terminal"),
                     {INSTALLPANE_GUI_PACKAGE}));
  }
  // Never closed: Qt does not expect to be unloaded.
  void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) {
    return fail(err, options.command,
                fill(tr("cannot load the desktop window: %s"), {::dlerror()}));
  }
  const auto entry = reinterpret_cast<GuiModuleEntry>(::dlsym(loaded, kGuiModuleEntry));
  if (entry == nullptr) {
    return fail(err, options.command, fill(tr("%s has no %s"), {path, kGuiModuleEntry}));
  }
  const WatchInterruptions watch;
  const int status = entry(&options, interruptionDescriptor(), &UndoOnExit::undoAll);
  return interruption() != 0 ? kExitSignalBase + interruption() : status;
}

}  // namespace host
