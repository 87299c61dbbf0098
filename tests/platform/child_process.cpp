#include "tests/platform/child_process.h"

#include <grp.h>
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
