#include "platform/linux/account_child.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "platform/linux/descriptor.h"

namespace platform {

int runAsAccount(const UserAccount& account, const std::function<int()>& work,
                 const std::function<int(int error)>& refused,
                 const std::function<int()>& signalled) {
  // Whatever is buffered would otherwise be written twice, once by each process.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    const int status = becomeAccount(account) ? work() : refused(errno);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    ::_exit(status);
  }
  // Readable once the child has ended; where the kernel has no such descriptor, the wait looks
  // again every few milliseconds. A signal cuts the wait short either way.
  const Descriptor ended(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  int passedOn = 0;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return WEXITSTATUS(status);
    }
    if (done < 0 && errno != EINTR) return -1;
    // A signal sent to this process alone (SIGTERM from a package manager) reaches the child too.
    if (const int number = signalled(); number != 0 && number != passedOn) {
      ::kill(child, number);
      passedOn = number;
    }
    pollfd watch{.fd = ended.get(), .events = POLLIN, .revents = 0};
    ::poll(&watch, ended.valid() ? 1 : 0, 20);
  }
}

}  // namespace platform
