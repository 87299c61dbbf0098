// Runs part of a test in a forked child, for what the test process itself must not do: give up
// root's rights, or mount file systems in a mount namespace of its own.
#pragma once

#include <functional>
#include <string>

namespace platform::testing {

struct ChildOutcome {
  enum class Kind { kRan, kSkipped, kFailed } kind = Kind::kFailed;
  std::string text;  // what the body returned, or why it was skipped or failed
};

// Calls body in a child process. body returns its findings as text, or sets skipReason and returns
// when the child cannot set up what it needs. The test process must have no other threads.
ChildOutcome runInChild(const std::function<std::string(std::string& skipReason)>& body);

// In a child: drops root's rights for those of "nobody", so that file modes bind. True when the
// process then runs without root's rights, also when it never had them.
bool dropRootRights(std::string& skipReason);

}  // namespace platform::testing
