// The users of this computer as the password database knows them, and becoming one of them: what
// root needs to be told who ran the wizard and to write with no more power than that person has.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct UserAccount {
  uid_t uid = 0;
  gid_t gid = 0;
  std::string name;
  std::string home;  // as the database gives it, which may be empty or relative
};

// The account of name, or of the number name is when no account has that name (as chown(1) reads
// its owner); none for a user the password database does not know.
std::optional<UserAccount> accountNamed(std::string_view name);
// The account of uid; none when the password database does not know it.
std::optional<UserAccount> accountOf(uid_t uid);

// Makes this process account for good: its supplementary groups, then its real, effective and saved
// group and user IDs, and no core dumps or tracing by anyone but root of what root opened before.
// False, with errno, when any step failed or root's rights could be taken back; a process that
// gets false must not go on.
bool becomeAccount(const UserAccount& account);

}  // namespace platform
