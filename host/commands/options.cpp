/*
 * Judges the values given to --into and --pane. Both functions return nothing for an acceptable
 * value, else the translated refusal with the value put through jsonText.
 */
#include "host/commands/options.h"

#include <algorithm>
#include <vector>

#include "host/session/json_text.h"
#include "host/session/pane_plugin.h"
#include "platform/path.h"

namespace host {

std::optional<std::string> folderBelowRefusal(std::string_view value) {
  const std::vector<std::string_view> components = platform::pathComponents(value);
  const bool below = value.front() != '/' &&
                     std::none_of(components.begin(), components.end(), [](std::string_view name) {
                       // Whole components are compared, so "a..b" passes while "a/../b" is
                       // refused.
                       return name == "." || name == "..";
                     });
  if (below) return std::nullopt;
  return fill(tr("--into takes a folder below the installation folder, not %s"), {jsonText(value)});
}

std::optional<std::string> paneRefusal(std::string_view value) {
  const std::vector<std::string> panes = paneClassNames();
  if (std::find(panes.begin(), panes.end(), value) != panes.end()) return std::nullopt;
  std::string names;
  // names is still empty at the first pane, so the separator falls only between names: "A, B".
  for (const std::string& name : panes) names.append(names.empty() ? "" : ", ").append(name);
  return fill(tr("unknown pane %s; panes: %s"), {jsonText(value), names});
}

}  // namespace host
