#include "host/terminal/destination_prompt.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/step_screens.h"

namespace host {
namespace {

// The word that asks for no target volume: the installation then goes onto this computer's own.
constexpr std::string_view kNoDestination = "none";

bool confirmRootVolume() {
  // TRANSLATORS: %s is the sentence that says where the plug-in would go.
  const std::optional<std::string> answer =
      readTerminalLine(fill(tr("%s Type y to confirm:"), {ownVolumeWarning()}) + " ");
  return answer && trimmed(*answer) == "y";
}

}  // namespace

void askForDestination(Wizard& wizard) {
  for (;;) {
    LineWatch watch;
    watch.prompt = [](int) {
      return std::string(tr("Destination volume (none for this computer's own volume, empty "
                            "keeps it):")) +
             " ";
    };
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
    if (choice.isOwnVolume() && !confirmRootVolume()) return;
    const std::optional<std::string> problem = wizard.setDestination(choice);
    if (!problem) return;
    // The wizard's reasons are English for the automation interface; here they are shown.
    say(fill(tr("The destination must be a folder that exists, and %s."), {tr(problem->c_str())}));
  }
}

}  // namespace host
