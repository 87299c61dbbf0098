// The discovery pass under way, as the terminal shows it: a spinner and the count of folders looked
// at, in the prompt and while forward waits for the pass to end.
#pragma once

#include <cstddef>
#include <string>

#include "host/session/session.h"
#include "host/terminal/terminal_text.h"

namespace host {

// How often the spinner turns.
inline constexpr int kSpinnerMilliseconds = 120;

// The prompt of a line: the pass's progress while the pane's step searches (Session::forwardWaits),
// with room left on the row for a key typed meanwhile.
std::string searchPrompt(const Session& session, int tick);

// Shows the progress in place on its row for as long as the session holds Continue back for the
// pass under way, serving the run loop meanwhile, and then takes it off the row. The keys typed
// meanwhile are dropped: typed before the list was shown, they must not act on it.
void waitForSearch(Session& session);

}  // namespace host
