/*
 * Runs a test body in a child process, so that giving up root or changing namespaces leaves the
 * test process as it was. The child sends back one text on its standard output, and its exit
 * status tells whether that text is a result or a reason for skipping. The other helpers are steps
 * for such a body: they return false and fill skipReason when the system does not allow them.
 */
#include "tests/platform/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tests/support/process_run.h"

namespace platform::testing {
namespace {

constexpr int kSkipped = 77;

// A pipe may take only part of the text, so the rest is offered again; an error other than an
// interruption ends the loop with the text cut short.
void writeAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// The kernel takes an ID map in a single write, so a short write counts as failure and is not
// continued.
bool writeFile(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return close(fd) == 0 && written;
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string(std::string& skipReason)>& body) {
  const process_run::Result ran = process_run::runInChild([&] {
    std::string skipReason;
    const std::string text = body(skipReason);
    // Written past stdio, whose buffer may still hold the test's own output.
    writeAll(STDOUT_FILENO, skipReason.empty() ? text : skipReason);
    // _exit leaves inherited stdio buffers unflushed, so the test's own output does not appear
    // twice.
    if (!skipReason.empty()) _exit(kSkipped);
  });
  if (ran.exitCode == 0) return {ChildOutcome::Kind::kRan, ran.out};
  if (ran.exitCode == kSkipped) return {ChildOutcome::Kind::kSkipped, ran.out};
  return {ChildOutcome::Kind::kFailed,
          "child ended: " + process_run::describe(ran) + " " + ran.err};
}

bool dropRootRights(std::string& skipReason) {
  if (geteuid() != 0) return true;
  // Cleared so that a failure without a system error is not explained by an old errno.
  errno = 0;
  if (!process_run::becomeUser(process_run::kNobody)) {
    skipReason = errno != 0 ? std::string("cannot give up root's rights: ") + std::strerror(errno)
                            : "still root after setuid";
    return false;
  }
  return true;
}

}  // namespace platform::testing

namespace platform::testing {

bool enterOwnMountNamespace(MountNamespace how, std::string& skipReason) {
  if (how == MountNamespace::kInUserNamespace) {
    // Read before unshare, because afterwards the IDs are unmapped. For user 1000 the map is "0
    // 1000 1": root inside is 1000 outside, for one ID.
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
  // A new namespace starts with copies of the mounts that may still propagate, so they are made
  // private before the body mounts anything.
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
