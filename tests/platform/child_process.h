// Runs part of a test in a child process, for what the test process itself must not do: give up
// root's rights, or mount file systems in a mount namespace of its own.
#pragma once

#include <functional>
#include <ostream>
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

// How a child gets a mount namespace of its own, so that whatever it mounts goes with it.
// kAsRoot needs root's rights. kInUserNamespace first makes a user namespace in which the running
// user is root, as `unshare -Urm` does, so it needs none where the kernel allows such namespaces.
enum class MountNamespace { kAsRoot, kInUserNamespace };

// In a child: enters a mount namespace of its own, made private so that nothing propagates out.
bool enterOwnMountNamespace(MountNamespace how, std::string& skipReason);

// For test names: "AsRoot", "InUserNamespace".
std::string nameOf(MountNamespace how);
inline void PrintTo(MountNamespace how, std::ostream* os) { *os << nameOf(how); }

}  // namespace platform::testing
