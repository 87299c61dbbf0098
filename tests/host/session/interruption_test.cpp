// What a run must undo is undone once, by whichever comes first: its own end, undo(), or exit().
#include "host/session/interruption.h"

#include <gtest/gtest.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/process_run.h"

namespace host {
namespace {

// exit() flushes stdio, whose buffer the child may have taken over holding the test's own output.
void forgetTheTestsOutput() { __fpurge(stdout); }

// Written past stdio.
void writeOut(const std::string& text) {
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ::_exit(2);
  }
}

// exit(), as Qt calls it when the X connection breaks, undoes what is still to be undone, the
// latest first, and nothing twice; a guard with nothing to undo is passed over.
TEST(UndoOnExit, ExitUndoesWhatIsLeftOnceLatestFirst) {
  const process_run::Result ran = process_run::runInChild([] {
    forgetTheTestsOutput();
    const UndoOnExit first([] { writeOut("first "); });
    const UndoOnExit nothing(nullptr);
    UndoOnExit second([] { writeOut("second "); });
    const UndoOnExit third([] { writeOut("third "); });
    {
      const UndoOnExit ended([] { writeOut("ended "); });
    }
    second.undo();
    second.undo();
    writeOut("| ");
    std::exit(0);
  });
  EXPECT_EQ(ran.exitCode, 0) << process_run::describe(ran);
  EXPECT_EQ(ran.out, "ended second | third first ");
}

// At its own end a guard undoes once, and exit() later finds nothing left of it.
TEST(UndoOnExit, TheEndOfTheRunUndoesOnceAndExitNothingMore) {
  const process_run::Result ran = process_run::runInChild([] {
    forgetTheTestsOutput();
    {
      std::optional<UndoOnExit> guard;
      guard.emplace([] { writeOut("undone "); });
      guard.reset();
    }
    std::exit(0);
  });
  EXPECT_EQ(ran.out, "undone ");
}

}  // namespace
}  // namespace host
