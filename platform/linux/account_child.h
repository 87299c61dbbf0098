// Work done by a child process that has become another account, for a root that must not write
// with more power than the owner of where it writes.
#pragma once

#include <functional>

#include "platform/linux/user_account.h"

namespace platform {

// The exit status of a child that became account (becomeAccount) and then ran work, which gives
// the status; 128 and the number of a signal that ended it. The child shares what this process has
// open and holds, and leaves by _exit, running no one else's clean-up. Meanwhile signalled is
// asked for a signal this process was sent (0 for none), and each new one is passed on to the
// child, which then ends as it does for its own. A child that could not become account runs
// refused with errno instead, for its status; no child at all is -1, with errno.
int runAsAccount(const UserAccount& account, const std::function<int()>& work,
                 const std::function<int(int error)>& refused,
                 const std::function<int()>& signalled);

}  // namespace platform
