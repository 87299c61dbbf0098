// The terminal's question for the destination volume, asked on the introduction.
#pragma once

#include "host/session/session.h"
#include "host/terminal/terminal_panels.h"

namespace host {

// Asks until the wizard takes the destination typed: a destination where no folder is is refused,
// and asked for again. An empty line keeps the destination, as it cancels a browse; the root
// volume is taken only when asked for by name and confirmed, so that no stray key sends the
// installation there. backdrop draws the introduction again under the question.
void askForDestination(Session& session, const Backdrop& backdrop);

}  // namespace host
