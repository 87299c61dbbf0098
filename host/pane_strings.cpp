#include "host/pane_strings.h"

#include <cstdlib>

#include "platform/linux/lproj_pane_bundle.h"
#include "platform/linux/preferred_languages.h"

namespace host {
namespace {

// The languages come from the process's own environment, read when the bundle is made.
std::optional<std::string> environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> paneStrings(const PanePlugin& plugin) {
  // The same table and languages the plug-in's factory gives its pane.
  const platform::LprojPaneBundle bundle(plugin.bundlePath(),
                                         platform::preferredLanguages(environment));
  const auto* displayName = static_cast<const char*>(plugin.symbol("cCSAppDisplayName"));
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* key : kPaneStringKeys) {
    std::string text = bundle.localizedStringForKey(key, std::nullopt, std::nullopt);
    if (displayName != nullptr) text = replaceAll(std::move(text), "%@", displayName);
    texts.emplace_back(key, std::move(text));
  }
  return texts;
}

}  // namespace host
