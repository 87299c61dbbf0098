#include "host/session/browse_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "finder/hand_off_location.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/folder_listing.h"
#include "platform/path.h"

namespace host {
namespace {

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The path a user means by text: quotes dropped wherever they are, and a backslash taking the
// character after it as it is, as a shell would read one word.
std::string unquoted(std::string_view text) {
  std::string out;
  char quote = '\0';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != '\0') {
      if (c == quote) {
        quote = '\0';
      } else {
        out += c;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '\\' && i + 1 < text.size()) {
      out += text[++i];
    } else {
      out += c;
    }
  }
  return out;
}

// path with a leading "~" read as the home folder, when there is one.
std::string withHome(std::string path) {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && (path == "~" || path.starts_with("~/"))) {
    path.replace(0, 1, home);
  }
  return path;
}

std::string workingFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? std::string(cwd.get()) : std::string("/");
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string browseStartFolder(const std::optional<std::string>& destination) {
  const std::string volume = finder::volumePrefix(destination);
  const std::string applications = volume + "/Applications";
  if (isFolder(applications)) return applications;
  return volume;
}

std::string browsedPath(std::string_view typed, const std::string& startFolder, Quoting quoting) {
  const std::string_view text = trimmed(typed);
  std::string path = withHome(quoting == Quoting::kShellWord ? unquoted(text) : std::string(text));
  if (path.empty()) return path;
  if (path.front() != '/') {
    path = platform::childPath(startFolder.empty() ? workingFolder() : startFolder, path);
  }
  return platform::absolutePath(path).value_or(path);
}

std::optional<std::string> destinationPath(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  if (text.empty()) return std::nullopt;
  return withHome(std::string(text));
}

std::vector<std::string> pathCompletions(std::string_view typed, const std::string& startFolder) {
  const std::string text(typed);
  const std::size_t slash = text.rfind('/');
  const std::string typedFolder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
  const std::string partial = unquoted(slash == std::string::npos ? text : text.substr(slash + 1));
  const std::string folder = typedFolder.empty()
                                 ? (startFolder.empty() ? workingFolder() : startFolder)
                                 : browsedPath(typedFolder, startFolder);

  std::vector<std::string> completions;
  for (const platform::FolderEntry& entry :
       platform::folderEntriesAt(folder).value_or(std::vector<platform::FolderEntry>{})) {
    const std::string& name = entry.name;
    if (name.front() == '.' && !partial.starts_with('.')) continue;
    if (!name.starts_with(partial)) continue;
    const bool folderEntry = isFolder(platform::childPath(folder, name));
    completions.push_back(text + name.substr(partial.size()) + (folderEntry ? "/" : ""));
  }
  std::sort(completions.begin(), completions.end());
  return completions;
}

}  // namespace host
