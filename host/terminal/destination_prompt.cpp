#include "host/terminal/destination_prompt.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/session/browse_paths.h"
#include "host/session/destination.h"
#include "host/session/messages.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/step_screens.h"

namespace host {
namespace {

// The word that asks for no target volume: the installation then goes onto this computer's own.
constexpr std::string_view kNoDestination = "none";

bool confirmRootVolume(const Backdrop& backdrop) {
  // TRANSLATORS: %s is the sentence that says where the plug-in would go.
  const std::optional<std::string> answer =
      readTerminalLine(fill(tr("%s Type y to confirm:"), {ownVolumeWarning()}) + " ", backdrop);
  return answer && trimmed(*answer) == "y";
}

}  // namespace

void askForDestination(Session& session, const Backdrop& backdrop) {
  for (;;) {
    LineWatch watch;
    watch.prompt = [](int) {
      return std::string(tr("Destination volume (none for this computer's own volume, empty "
                            "keeps it):")) +
             " ";
    };
    watch.redraw = backdrop;
    // A relative destination is taken from the working folder, as the command line takes one.
    watch.completeFrom = std::string();
    watch.completionQuoting = Quoting::kAsTyped;
    const std::optional<std::string> answer = readTerminalLine(watch);
    if (!answer) return;
    const std::optional<std::string> typed = destinationPath(*answer);
    if (!typed) return;
    // The folder asked about is the one taken, wherever the typed path leads by then.
    const Wizard::DestinationChoice choice =
        Wizard::findDestination(*typed == kNoDestination ? std::nullopt : typed);
    if (choice.isOwnVolume() && !confirmRootVolume(backdrop)) return;
    const std::optional<std::string> problem = session.setDestination(choice);
    if (!problem) return;
    const std::string shown = shownText(*typed);
    printWrapped(refusedDestination(shown, *problem), {shown});
  }
}

}  // namespace host
