/*
 * Pairs each localization key with the pane's text for it; a key without one stands for itself.
 */
#include "host/commands/pane_strings.h"

namespace host {

std::vector<std::pair<std::string, std::string>> paneStrings(const platform::InstallerPane& pane) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* key : kPaneStringKeys)
    texts.emplace_back(key, pane.localizedText(key).value_or(key));
  return texts;
}

}  // namespace host
