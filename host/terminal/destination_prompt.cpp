#include "host/terminal/destination_prompt.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "host/session/target_volume.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/step_screens.h"

namespace host {
namespace {

// The word that asks for no target volume: the installation then goes onto this computer's own.
constexpr std::string_view kNoDestination = "none";

bool confirmRootVolume(const Backdrop& backdrop) {
  const std::optional<std::string> answer = readTerminalLine(
      std::string(tr("The plug-in would go onto this computer's own volume. Type y to "
                     "confirm:")) +
          " ",
      backdrop);
  return answer && trimmed(*answer) == "y";
}

}  // namespace

void askForDestination(Wizard& wizard, const Backdrop& backdrop) {
  for (;;) {
    const std::optional<std::string> answer = readTerminalLine(
        std::string(tr("Destination volume (none for this computer's own volume, empty keeps "
                       "it):")) +
            " ",
        backdrop);
    if (!answer) return;
    const std::optional<std::string> typed = destinationPath(*answer);
    if (!typed) return;
    const bool none = *typed == kNoDestination;
    // The root folder named as a path is the root volume too.
    std::string unused;
    const std::optional<ChosenVolume> folder =
        none ? std::nullopt : canonicalFolder(*typed, unused);
    const bool rootVolume = none || (folder && folder->path == "/");
    if (rootVolume && !confirmRootVolume(backdrop)) return;
    const std::optional<std::string> problem = wizard.setDestination(none ? std::nullopt : typed);
    if (!problem) return;
    const std::string shown = shownText(*typed);
    say(refusedDestination(shown, *problem), {shown});
  }
}

}  // namespace host
