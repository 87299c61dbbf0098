#include "host/session/destination.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "host/session/browse_paths.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/user_account.h"
#include "platform/path.h"

namespace host {
namespace {

std::optional<std::string> absoluteHome(std::string_view home) {
  if (!home.starts_with('/')) return std::nullopt;
  return platform::normalPath(home);
}

}  // namespace

std::optional<std::string> homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    if (std::optional<std::string> given = absoluteHome(home)) return given;
  }
  const std::optional<platform::UserAccount> account = platform::accountOf(::geteuid());
  return account ? absoluteHome(account->home) : std::nullopt;
}

std::string withHomeFolder(std::string path) {
  if (path != "~" && !path.starts_with("~/")) return path;
  const std::optional<std::string> home = homeFolder();
  if (!home) return path;
  return path == "~" ? *home : platform::childPath(*home, std::string_view(path).substr(2));
}

// The one reading of the working folder is the path rule's own, so that a relative name gives one
// text wherever the host or the platform reads it.
std::optional<std::string> workingFolder() { return platform::absolutePath("."); }

std::string absoluteName(std::string_view name) {
  return platform::absolutePath(name).value_or(std::string(name));
}

NamedFolder namedFolder(const std::string& name) {
  using Kind = FolderRefusal::Kind;
  if (name.empty() || name.find('\0') != std::string::npos) {
    return {std::nullopt, FolderRefusal{Kind::kMissing}, absoluteName(name)};
  }
  const std::optional<std::string> resolved = platform::canonicalPath(name);
  if (!resolved) {
    const FolderRefusal refusal =
        errno == ENOENT ? FolderRefusal{Kind::kMissing} : FolderRefusal{Kind::kUnresolved, errno};
    return {std::nullopt, refusal, absoluteName(name)};
  }
  // Opened the way the hand-off opens it: a path that meets a link by now names no folder.
  const std::unique_ptr<platform::PosixFolder> folder = platform::openFolderWithoutLinks(*resolved);
  if (!folder) {
    struct stat st {};
    const Kind kind = ::lstat(resolved->c_str(), &st) == 0 && !S_ISDIR(st.st_mode)
                          ? Kind::kNotAFolder
                          : Kind::kMissing;
    return {std::nullopt, FolderRefusal{kind}, *resolved};
  }
  return {ChosenVolume{*resolved, folder->identity()}, std::nullopt, *resolved};
}

NamedFolder namedVolume(const std::optional<std::string>& name) {
  return name ? namedFolder(*name) : NamedFolder{};
}

std::optional<std::string> destinationPath(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  if (text.empty()) return std::nullopt;
  return withHomeFolder(typedPath(text, Quoting::kAsTyped));
}

std::string refusalReason(const FolderRefusal& refusal) {
  switch (refusal.kind) {
    case FolderRefusal::Kind::kMissing:
      return noTr("there is no such folder");
    case FolderRefusal::Kind::kNotAFolder:
      return noTr("that is not a folder");
    case FolderRefusal::Kind::kUnresolved:
      break;
  }
  return std::strerror(refusal.error);
}

std::string refusedFolderText(std::string_view name, const FolderRefusal& refusal) {
  return jsonText(name) + ": " + tr(refusalReason(refusal).c_str());
}

std::string refusedDestination(const std::string& shownDestination, const std::string& reason) {
  // The wizard's reasons are English for the automation interface; a person reads them translated.
  // TRANSLATORS: %1$s is the destination as typed, a path; %2$s why it is refused, such as "there
  // is no such folder" or "that is not a folder".
  return fill(tr("%1$s cannot be the destination: %2$s."), {shownDestination, tr(reason.c_str())});
}

}  // namespace host
