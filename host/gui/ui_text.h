// The window's texts come from the wizard's one catalogue, shared with the terminal, not from Qt's
// own translation files.
#pragma once

#include <QString>

#include "host/messages.h"

namespace host::gui {

inline QString uiText(const char* english) { return QString::fromUtf8(host::tr(english)); }

}  // namespace host::gui
