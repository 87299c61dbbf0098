#include "tests/platform/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::testing {
namespace {

constexpr int kSkipped = 77;

void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

bool writeFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written;
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string(std::string& skipReason)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {ChildOutcome::Kind::kFailed, "pipe failed"};
  const pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return {ChildOutcome::Kind::kFailed, "fork failed"};
  }
  if (child == 0) {
    close(fds[0]);
    std::string skipReason;
    const std::string text = body(skipReason);
    writeAll(fds[1], skipReason.empty() ? text : skipReason);
    // _exit: the test framework's exit handlers belong to the parent.
    _exit(skipReason.empty() ? 0 : kSkipped);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {ChildOutcome::Kind::kRan, text};
  if (WIFEXITED(status) && WEXITSTATUS(status) == kSkipped) {
    return {ChildOutcome::Kind::kSkipped, text};
  }
  return {ChildOutcome::Kind::kFailed, "child ended with status " + std::to_string(status)};
}

bool dropRootRights(std::string& skipReason) {
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    skipReason = std::string("cannot give up root's rights: ") + std::strerror(errno);
    return false;
  }
  if (geteuid() == 0) {
    skipReason = "still root after setuid";
    return false;
  }
  return true;
}

}  // namespace platform::testing

namespace platform::testing {

bool enterOwnMountNamespace(MountNamespace how, std::string& skipReason) {
  if (how == MountNamespace::kInUserNamespace) {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      skipReason = std::string("the kernel allows no user namespace here: ") + std::strerror(errno);
      return false;
    }
    // Without "deny" an unprivileged process may not map its group.
    if (!writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")) {
      skipReason = std::string("cannot map the user into its namespace: ") + std::strerror(errno);
      return false;
    }
  } else if (unshare(CLONE_NEWNS) != 0) {
    skipReason = std::string("no mount namespace of our own (needs root): ") + std::strerror(errno);
    return false;
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    skipReason = std::string("cannot make the mounts private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::string nameOf(MountNamespace how) {
  return how == MountNamespace::kAsRoot ? "AsRoot" : "InUserNamespace";
}

}  // namespace platform::testing
