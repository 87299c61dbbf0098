#include "host/commands/options.h"

#include <algorithm>
#include <vector>

#include "host/session/json_text.h"
#include "platform/path.h"

namespace host {

std::optional<std::string> folderBelowRefusal(std::string_view value) {
  const std::vector<std::string_view> components = platform::pathComponents(value);
  const bool below = value.front() != '/' &&
                     std::none_of(components.begin(), components.end(), [](std::string_view name) {
                       return name == "." || name == "..";
                     });
  if (below) return std::nullopt;
  return fill(tr("--into takes a folder below the installation folder, not %s"), {jsonText(value)});
}

}  // namespace host
