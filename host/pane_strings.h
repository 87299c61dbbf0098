// The texts a pane shows, as its GetLocalizedString: gives them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/pane_plugin.h"

namespace host {

// The eight localization keys, in the order the pane's texts are listed.
inline constexpr const char* kPaneStringKeys[] = {"PaneTitle",
                                                  "Browse",
                                                  "Error",
                                                  "Warning",
                                                  "ErrorNoAppSelected",
                                                  "ErrorLinkFailed",
                                                  "ErrorAppNotSelected",
                                                  "ErrorAppAlreadyExists"};

// Each key with its text from the bundle's string table in the user's preferred languages, "%@"
// replaced by the display name that the plug-in exports.
std::vector<std::pair<std::string, std::string>> paneStrings(const PanePlugin& plugin);

}  // namespace host
