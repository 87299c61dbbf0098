// What a run of the installer is opened with, whichever driver shows it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/session/host_section.h"

namespace host {

struct SessionOptions {
  // The subcommand that runs the pane ("run", "demo"); its name heads the failure lines.
  std::string command = "run";
  std::optional<ChosenVolume> target;  // the installer state's targetVolumePath, and its folder
  std::vector<std::string> searchRoots{"/"};
  std::string bundlePath;
  std::optional<std::string> paneClass{};  // the class the bundle must hold; any pane's when none
  // Where the system log's lines go, standard error when null; it must outlive the session.
  // logPath is the file's, to tell the user, empty when the lines go to standard error.
  // logOnScreen: the file could not be opened, and the lines go nowhere but to the driver, which
  // shows them (Session::takeLogLines) as a notice of its own rather than amid its screen.
  std::ostream* log = nullptr;
  std::string logPath{};
  bool logOnScreen = false;
};

}  // namespace host
