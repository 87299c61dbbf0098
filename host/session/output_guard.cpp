/*
 * Keeps the standard descriptors occupied and finds out whether the printed answer got out.
 */
#include "host/session/output_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "host/session/failure.h"
#include "host/session/messages.h"

namespace host {

void reserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    // open takes the lowest free number, going upwards usually fd itself; dup2 serves the other
    // case.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool standardOutputWritten(std::string_view command) {
  errno = 0;
  std::cout.flush();
  int why = errno;
  if (std::cout) {
    // stdio may hold output of its own, apart from std::cout's.
    errno = 0;
    if (std::fflush(stdout) != 0) why = errno;
  }
  // Both error states stick, so an earlier failed write counts too.
  if (std::cout && std::ferror(stdout) == 0) return true;
  // An answer that failed earlier leaves no errno to say why.
  fail(command, why != 0 ? fill(tr("cannot write the output: %s"), {std::strerror(why)})
                         : std::string(tr("cannot write the output")));
  return false;
}

}  // namespace host
