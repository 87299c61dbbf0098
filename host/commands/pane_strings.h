// The texts a pane shows, as its GetLocalizedString: gives them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/installer_pane.h"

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

// Each key with the text the pane gives for it, in the user's preferred languages.
std::vector<std::pair<std::string, std::string>> paneStrings(const platform::InstallerPane& pane);

}  // namespace host
