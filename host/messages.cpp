/*
 * Looks up the program's texts in the gettext domain "installpane".
 */
#include "host/messages.h"

#include <libintl.h>

namespace host {

const char* tr(const char* english) { return dgettext("installpane", english); }

}  // namespace host
