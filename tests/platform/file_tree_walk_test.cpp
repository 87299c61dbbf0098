#include "platform/linux/file_tree_walk.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "tests/platform/child_process.h"
#include "tests/support/bundle_tree.h"

namespace platform {
namespace {

using testing::ChildOutcome;
using tests::BundleTree;

// What one walk over roots visited.
struct Visited {
  std::set<std::string> candidates;
  std::set<std::string> entered;
};

Visited walk(const std::vector<std::string>& roots, unsigned threads = 1) {
  Visited visited;
  std::mutex mutex;
  FileTreeWalk walk(
      roots,
      [&](const std::string& folder) {
        std::lock_guard lock(mutex);
        visited.candidates.insert(folder);
      },
      [&](const std::string& folder) {
        std::lock_guard lock(mutex);
        visited.entered.insert(folder);
      });
  std::vector<std::thread> workers;
  for (unsigned i = 1; i < threads; ++i) workers.emplace_back([&] { walk.work(); });
  walk.work();
  for (auto& worker : workers) worker.join();
  return visited;
}

TEST(FileTreeWalk, PseudoFileSystemsAreNotEnteredWhateverTheirPath) {
  BundleTree tree;
  tree.folder("plain");
  // Through /proc/self/root the names differ from /proc and /sys, so only the type can tell.
  const std::vector<std::string> roots = {"/proc/self/root/proc",
                                          "/proc/self/root/sys",
                                          "/dev/pts",
                                          "/proc",
                                          "/sys",
                                          "/dev",
                                          "/run",
                                          tree.root()};
  const Visited visited = walk(roots);
  EXPECT_EQ(visited.entered, (std::set<std::string>{tree.root(), tree.path("plain")}));
}

TEST(FileTreeWalk, PseudoFileSystemMountedInsideARootIsNotEntered) {
  BundleTree tree;
  tree.folder("mnt/proc");
  tree.folder("mnt/ram");
  // A mount namespace of the child's own, so that nothing stays mounted whatever happens.
  const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      skipReason = std::string("no mount namespace of our own: ") + std::strerror(errno);
      return {};
    }
    if (mount("proc", tree.path("mnt/proc").c_str(), "proc", 0, nullptr) != 0 ||
        mount("ram", tree.path("mnt/ram").c_str(), "tmpfs", 0, nullptr) != 0) {
      skipReason = std::string("cannot mount proc and tmpfs: ") + std::strerror(errno);
      return {};
    }
    // Below a mount that was crossed, the type is read all the same.
    tree.folder("mnt/ram/inner/proc");
    if (mount("proc", tree.path("mnt/ram/inner/proc").c_str(), "proc", 0, nullptr) != 0) {
      skipReason = std::string("cannot mount proc in tmpfs: ") + std::strerror(errno);
      return {};
    }
    tree.bundle("mnt/ram/Found.app");
    const Visited visited = walk({tree.root()}, 4);
    std::ostringstream out;
    for (const auto& folder : visited.entered) out << "entered " << folder << "\n";
    for (const auto& folder : visited.candidates) out << "candidate " << folder << "\n";
    return out.str();
  });
  if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << outcome.text;
  // The tmpfs is an ordinary file system: crossing into it shows that only the type kept proc out.
  EXPECT_EQ(outcome.text, "entered " + tree.root() + "\nentered " + tree.path("mnt") +
                              "\nentered " + tree.path("mnt/ram") + "\nentered " +
                              tree.path("mnt/ram/inner") + "\ncandidate " +
                              tree.path("mnt/ram/Found.app") + "\n");
}

TEST(FileTreeWalk, ThreadsSharingAWalkVisitEachFolderOnce) {
  BundleTree tree;
  std::set<std::string> expected = {tree.root()};
  for (int a = 0; a < 8; ++a) {
    for (int b = 0; b < 8; ++b) {
      const std::string folder = tests::numbered("f", a).append(tests::numbered("/g", b));
      tree.folder(folder + "/leaf");
      expected.insert(tree.path(tests::numbered("f", a)));
      expected.insert(tree.path(folder));
      expected.insert(tree.path(folder + "/leaf"));
    }
  }
  for (const unsigned threads : {1u, 2u, 8u}) {
    EXPECT_EQ(walk({tree.root()}, threads).entered, expected) << threads << " threads";
  }
}

TEST(FileTreeWalk, RootsAreMadeAbsoluteAndClean) {
  char* cwd = getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string here = cwd;
  free(cwd);
  struct Case {
    std::string given, expected;
  };
  const std::vector<Case> cases = {
      {"/", "/"},
      {"//", "/"},
      {"/a//b/./c/", "/a/b/c"},
      {"/a/../b", "/a/../b"},
      {"x/y", here == "/" ? "/x/y" : here + "/x/y"},
      {".", here},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(absoluteFolderPath(c.given), c.expected) << c.given;
}

}  // namespace
}  // namespace platform
