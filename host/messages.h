// The wizard's own texts (not the pane's, which come from its bundle) in the user's language.
#pragma once

namespace host {

// The text for english in the user's language, or english itself when no catalogue has it. The
// English text is the message's key, as translators of gettext catalogues expect.
const char* tr(const char* english);

}  // namespace host
