// A small computer to show the pane on: a target volume with an Applications folder, and a copy of
// the application elsewhere that only the metadata search finds.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/session/host_section.h"

namespace platform {
class TemporaryFolder;
}

namespace host {

struct DemoComputer {
  std::string root;               // the new folder that holds it all; the metadata search's root
  std::string targetVolume;       // the volume the installation targets
  ChosenVolume chosenVolume;      // the same, as the folder made for it
  std::string supportedInFolder;  // the application bundles, by what the demo shows with them
  std::string supportedDirect;
  std::string unsupportedVersion;
  std::string lookAlike;
  std::string elsewhere;

  // The folder that holds it, and the temporary folder it was made in, held open: nothing is
  // written or removed through a path, so that whoever may rename entries of the temporary folder
  // cannot send a write elsewhere.
  std::shared_ptr<platform::TemporaryFolder> folder;
};

// Builds a demo computer in a new folder under the temporary folder; none, with error set, when it
// cannot be written.
std::optional<DemoComputer> buildDemoComputer(std::string& error);

// Removes the demo computer's folder and all it holds, through the folders held; false, with error
// set, when some of it stays.
bool removeDemoComputer(const DemoComputer& demo, std::string& error);

}  // namespace host
