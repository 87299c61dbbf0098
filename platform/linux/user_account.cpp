#include "platform/linux/user_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/text.h"

namespace platform {
namespace {

std::optional<UserAccount> account(const passwd* entry) {
  if (!entry) return std::nullopt;
  return UserAccount{entry->pw_uid, entry->pw_gid, entry->pw_name,
                     entry->pw_dir != nullptr ? entry->pw_dir : ""};
}

// The buffer the reentrant lookups need, as large as the system suggests.
std::vector<char> lookupBuffer() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  return std::vector<char>(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
}

}  // namespace

std::optional<UserAccount> accountNamed(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<char> buffer = lookupBuffer();
  passwd entry{};
  passwd* found = nullptr;
  const std::string text(name);
  if (::getpwnam_r(text.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    return account(found);
  }
  const std::optional<std::int64_t> uid =
      platform::wholeNumber(name, 0, std::numeric_limits<uid_t>::max());
  if (!uid) return std::nullopt;
  return accountOf(static_cast<uid_t>(*uid));
}

std::optional<UserAccount> accountOf(uid_t uid) {
  std::vector<char> buffer = lookupBuffer();
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0) return std::nullopt;
  return account(found);
}

bool becomeAccount(const UserAccount& account) {
  // The groups the account's login would have, its own group among them.
  int count = 32;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  while (::getgrouplist(account.name.c_str(), account.gid, groups.data(), &count) < 0) {
    if (count <= static_cast<int>(groups.size())) count = static_cast<int>(groups.size()) * 2;
    groups.resize(static_cast<std::size_t>(count));
  }
  groups.resize(static_cast<std::size_t>(count));
  // The groups go first: once the user ID is not root's, they can no longer be changed.
  if (::setgroups(groups.size(), groups.data()) != 0) return false;
  if (::setresgid(account.gid, account.gid, account.gid) != 0) return false;
  if (::setresuid(account.uid, account.uid, account.uid) != 0) return false;
  uid_t real = 0, effective = 0, saved = 0;
  if (::getresuid(&real, &effective, &saved) != 0 || real != account.uid ||
      effective != account.uid || saved != account.uid) {
    errno = EPERM;
    return false;
  }
  // Root's way back must be closed, whatever the account is.
  if (account.uid != 0 && ::setuid(0) == 0) {
    errno = EPERM;
    return false;
  }
  // What root opened stays root's: the account may not trace the process or read its memory.
  return ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

}  // namespace platform
