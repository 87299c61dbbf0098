// spawn_measured: runs the commands side_by_side asks for and answers with their time and rusage.
//
// A process's peak resident memory starts from what the process it was forked from had resident, so
// the commands are started from this small program rather than from side_by_side, whose heap holds
// the volumes' descriptions. It keeps no heap of its own: each request is mapped, used and
// unmapped.
//
// Request on standard input: a 64-bit length, then that many bytes of NUL-terminated texts: the
// path for the command's output and the one for its errors (empty for /dev/null), its input, then
// its arguments. Answer on standard output: one Answer.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "bench/spawn_protocol.h"

namespace {

int openOutput(const char* path) {
  return ::open(*path ? path : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

double nowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bench::Answer run(char* blob, std::size_t size) {
  bench::Answer answer{};
  // The texts, each NUL-terminated; argv points into the same mapping.
  char* texts[3];
  std::size_t at = 0;
  for (char*& text : texts) {
    text = blob + at;
    at += std::strlen(text) + 1;
    if (at > size) return answer;
  }
  std::size_t argc = 0;
  for (std::size_t k = at; k < size; k += std::strlen(blob + k) + 1) ++argc;
  if (argc == 0) return answer;
  const std::size_t argvBytes = (argc + 1) * sizeof(char*);
  void* argvMap =
      ::mmap(nullptr, argvBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (argvMap == MAP_FAILED) return answer;
  auto** argv = static_cast<char**>(argvMap);
  for (std::size_t k = at, i = 0; k < size; k += std::strlen(blob + k) + 1) argv[i++] = blob + k;
  argv[argc] = nullptr;

  int in[2];
  const int out = openOutput(texts[0]);
  const int err = openOutput(texts[1]);
  if (out >= 0 && err >= 0 && ::pipe2(in, O_CLOEXEC) == 0) {
    const double start = nowMs();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::execvp(argv[0], argv);
      const char message[] = "spawn_measured: cannot run the command\n";
      [[maybe_unused]] const ssize_t n = ::write(2, message, sizeof message - 1);
      ::_exit(127);
    }
    ::close(in[0]);
    // The input is a few lines, well within a pipe's buffer.
    bench::writeAll(in[1], texts[2], std::strlen(texts[2]));
    ::close(in[1]);
    if (pid > 0) {
      int status = 0;
      rusage usage{};
      while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      answer.wallMs = nowMs() - start;
      answer.ran = WIFEXITED(status) ? 1 : 0;
      answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
      };
      answer.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
      answer.maxRssKiB = usage.ru_maxrss;
    }
  }
  if (out >= 0) ::close(out);
  if (err >= 0) ::close(err);
  ::munmap(argvMap, argvBytes);
  return answer;
}

}  // namespace

int main() {
  for (;;) {
    std::uint64_t size = 0;
    if (!bench::readAll(0, &size, sizeof size) || size == 0) return 0;
    void* blob =
        ::mmap(nullptr, size + 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (blob == MAP_FAILED) return 1;
    static_cast<char*>(blob)[size] = '\0';
    const bench::Answer answer =
        bench::readAll(0, blob, size) ? run(static_cast<char*>(blob), size) : bench::Answer{};
    ::munmap(blob, size + 1);
    if (!bench::writeAll(1, &answer, sizeof answer)) return 1;
  }
}
