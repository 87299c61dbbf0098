/*
 * Runs FileTreeWalk and canonicalRoots over real folder trees on the disk and compares what was
 * visited with an expected list. The walk helper drives one walk on one or more threads and
 * collects its two callbacks into sorted multisets, so results compare equal whatever order the
 * threads worked in. Tests that need mounts or a lowered limit do that part in a child process,
 * which hands back plain text or a reason to skip. The parent then turns that outcome into a skip,
 * a failure or a comparison.
 */
#include "platform/linux/file_tree_walk.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "tests/platform/child_process.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"

namespace platform {
namespace {

using testing::ChildOutcome;
using tests::BundleTree;

// What one walk over roots visited; a folder visited twice is there twice.
struct Visited {
  // Folders given to the first callback. In these tests they are the bundles, which are reported
  // here and not listed in entered.
  std::multiset<std::string> candidates;
  std::multiset<std::string> entered;
};

// The calling thread is one of the workers, so threads = 1 starts no further thread and threads =
// 8 starts seven.
Visited walk(const std::vector<std::string>& roots, unsigned threads = 1) {
  Visited visited;
  std::mutex mutex;
  FileTreeWalk walk(
      roots,
      [&](const std::string& folder) {
        // With several workers the callbacks can run at the same time, and a multiset does not
        // allow concurrent inserts. One mutex covers both sets.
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
  // The workers use walk, visited and mutex by reference, so they must have ended before visited
  // is returned and the locals go. Destroying a thread that was not joined would also end the
  // process.
  for (auto& worker : workers) worker.join();
  return visited;
}

TEST(FileTreeWalk, PseudoFileSystemsAreNotEnteredWhateverTheirPath) {
  BundleTree tree;
  tree.folder("plain");
  // Roots are canonical, so /proc/self/root/proc is /proc; below a root only the type can tell.
  const std::vector<std::string> roots = {"/proc/self/root/proc",
                                          "/proc/self/root/sys",
                                          "/dev/pts",
                                          "/proc",
                                          "/sys",
                                          "/dev",
                                          "/run",
                                          tree.root()};
  const Visited visited = walk(roots);
  // Seven of the eight roots must add nothing; the tree's root and its one subfolder are what
  // remains.
  EXPECT_EQ(visited.entered, (std::multiset<std::string>{tree.root(), tree.path("plain")}));
}

TEST(FileTreeWalk, PseudoFileSystemMountedInsideARootIsNotEntered) {
  BundleTree tree;
  tree.folder("mnt/proc");
  tree.folder("mnt/ram");
  // A mount namespace of the child's own, so that nothing stays mounted whatever happens.
  const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
    // A new mount namespace starts with the old one's propagation settings, so where / is shared
    // the mounts below would spread back out. Making everything private, recursively, stops that.
    // Either call may lack the rights it needs, which skips the test and does not fail it.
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
    // The mount point had to be made after the tmpfs was mounted: made earlier, it would lie
    // hidden beneath that mount and this call would not find it.
    if (mount("proc", tree.path("mnt/ram/inner/proc").c_str(), "proc", 0, nullptr) != 0) {
      skipReason = std::string("cannot mount proc in tmpfs: ") + std::strerror(errno);
      return {};
    }
    tree.bundle("mnt/ram/Found.app");
    const Visited visited = walk({tree.root()}, 4);
    std::ostringstream out;
    // Four threads visit in no fixed order, but a multiset iterates sorted. The text is therefore
    // the same on each run and can be compared as one string.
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
  std::multiset<std::string> expected = {tree.root()};
  for (int a = 0; a < 8; ++a) {
    expected.insert(tree.path(tests::numbered("f", a)));
    for (int b = 0; b < 8; ++b) {
      const std::string folder = tests::numbered("f", a).append(tests::numbered("/g", b));
      // Making the leaf makes the folders above it too. The tree has 1 root, 8 f folders, 64 g
      // folders and 64 leaves, 137 folders in all.
      tree.folder(folder + "/leaf");
      expected.insert(tree.path(folder));
      expected.insert(tree.path(folder + "/leaf"));
    }
  }
  for (const unsigned threads : {1u, 2u, 8u}) {
    EXPECT_EQ(walk({tree.root()}, threads).entered, expected) << threads << " threads";
  }
}

// The folders find lists as entered, and the application bundles it prunes, are the walk's.
TEST(FileTreeWalk, EntersTheFoldersFindListsAndReportsTheBundlesItPrunes) {
  BundleTree tree;
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 5; ++b) {
      const std::string folder = tests::numbered("f", a).append(tests::numbered("/g", b));
      // Odd b gives a hidden folder and even b a plain one, because hidden folders must be entered
      // like others.
      tree.folder(folder + (b % 2 ? "/.hidden" : "/plain"));
      if ((a + b) % 3 == 0) tree.folder(folder + "/Tool.app/Contents/MacOS");
      // From f0/g4 the target ../.. is the tree's root, so a walk that followed links would go
      // round in a circle. By default find does not follow them either.
      if (b == 4) tree.link(folder + "/up", "../..");
    }
  }
  tree.file("f0/notes.app", "a file, not a bundle");
  const auto lines = [&](const std::vector<std::string>& expression) {
    std::vector<std::string> args{"find", tree.root()};
    args.insert(args.end(), expression.begin(), expression.end());
    // env looks find up on the PATH. The output is split at line breaks, which works because no
    // name in this tree holds one.
    const process_run::Result found = process_run::run("/usr/bin/env", args);
    EXPECT_EQ(found.exitCode, 0) << process_run::describe(found) << " " << found.err;
    std::multiset<std::string> out;
    std::istringstream listed(found.out);
    for (std::string line; std::getline(listed, line);) out.insert(line);
    return out;
  };
  // A folder named *.app is pruned by the left side and not printed; any other folder falls
  // through to the right side and is printed.
  const auto folders =
      lines({"-type", "d", "-name", "*.app", "-prune", "-o", "-type", "d", "-print"});
  const auto bundles = lines({"-type", "d", "-name", "*.app", "-prune", "-print"});
  // Two empty lists would compare equal and prove nothing, hence these floors. The tree gives 67
  // folders (1 + 6 + 30 + 30) and 10 bundles.
  ASSERT_GT(folders.size(), 60u);
  ASSERT_GT(bundles.size(), 5u);
  for (const unsigned threads : {1u, 8u}) {
    const Visited visited = walk({tree.root()}, threads);
    EXPECT_EQ(visited.entered, folders) << threads << " threads";
    EXPECT_EQ(visited.candidates, bundles) << threads << " threads";
  }
}

TEST(FileTreeWalk, RootsAreMadeCanonicalAndThoseInsideOthersDropped) {
  BundleTree tree;
  tree.folder("real/inner").folder("real b").folder("other").file("file", "x");
  // via points at the tree's root, so via/real is real and via/via/real/inner is real/inner.
  tree.link("via", ".").link("link", "real");
  const auto at = [&](const char* relative) { return tree.path(relative); };
  struct Case {
    std::vector<std::string> given, kept;
  };
  // A link on the way to a root is resolved, but a root that is itself a link is dropped, as are a
  // missing one and a file. Different spellings of one folder collapse into one root. The kept
  // roots come back in byte order, not as given: in the last case "real b" moves ahead of
  // "real/inner" because a space sorts before a slash.
  const std::vector<Case> cases = {
      {{at("real/inner"), at("real")}, {at("real")}},
      {{at("via/real"), at("real/inner/.."), at("real/./")}, {at("real")}},
      {{at("link"), at("missing"), at("file")}, {}},
      {{at("other"), at("real b"), at("real/inner")},
       {at("other"), at("real b"), at("real/inner")}},
      {{at("via/via/real/inner"), at("real b")}, {at("real b"), at("real/inner")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalRoots(c.given), c.kept) << ::testing::PrintToString(c.given);
  }
}

// Mounts are made in a mount namespace of a child's own, so that they go with it whatever happens:
// as root, and in a user namespace, which needs no rights where the kernel allows it.
class FileTreeWalkUnderMounts : public ::testing::TestWithParam<testing::MountNamespace> {};

INSTANTIATE_TEST_SUITE_P(Namespaces, FileTreeWalkUnderMounts,
                         ::testing::Values(testing::MountNamespace::kAsRoot,
                                           testing::MountNamespace::kInUserNamespace),
                         [](const auto& info) { return testing::nameOf(info.param); });

// A tree of four bundles that mounts show again: each bundle must be reported once, under the same
// path on every walk.
TEST_P(FileTreeWalkUnderMounts, FoldersShownByMountsAreReadOnceUnderOnePath) {
  struct Case {
    const char* name;
    // Runs in the child, inside its own mount namespace, and may add roots to the walk. On false,
    // errno must still hold the reason, since the caller puts it into the skip message.
    std::function<bool(BundleTree&, std::vector<std::string>& roots)> mount;
    std::vector<std::string> expected;  // relative to the tree
  };
  // Without MS_REC the bind shows the source folder but not the mounts below it.
  const auto bind = [](BundleTree& tree, const std::string& from, const std::string& to) {
    tree.folder(to);
    return ::mount(tree.path(from).c_str(), tree.path(to).c_str(), nullptr, MS_BIND, nullptr) == 0;
  };
  // Expected lists must be in byte order, as they are compared with the output of a sorted
  // multiset.
  const std::vector<std::string> four = {"R/A.app", "R/b/B.app", "R/c", "R/d/D.app"};
  const std::vector<Case> cases = {
      {"the root bound into 40 of its own subfolders",
       [&](BundleTree& tree, std::vector<std::string>&) {
         for (int i = 0; i < 40; ++i) {
           if (!bind(tree, "R", "R/s" + std::to_string(i))) return false;
         }
         return true;
       },
       four},
      {"the root bound recursively into its subfolders, each bind seeing the ones before",
       [&](BundleTree& tree, std::vector<std::string>&) {
         // Each recursive bind copies the binds already below R and adds itself, so their number
         // goes 1, 3, 7 and so on up to 255 after eight rounds.
         for (int i = 0; i < 8; ++i) {
           const std::string to = "R/s" + std::to_string(i);
           tree.folder(to);
           if (::mount(tree.path("R").c_str(), tree.path(to).c_str(), nullptr, MS_BIND | MS_REC,
                       nullptr) != 0) {
             return false;
           }
         }
         return true;
       },
       four},
      {"a subfolder bound beside itself: the smaller path is kept",
       [&](BundleTree& tree, std::vector<std::string>&) { return bind(tree, "R/b", "R/z/m"); },
       four},
      {"a folder outside bound twice: the smaller path is kept",
       [&](BundleTree& tree, std::vector<std::string>&) {
         tree.bundle("O/E.app");
         // R/q is mounted first, yet R/p is expected: the path decides, not the order of mounting.
         return bind(tree, "O", "R/q") && bind(tree, "O", "R/p");
       },
       {"R/A.app", "R/b/B.app", "R/c", "R/d/D.app", "R/p/E.app"}},
      {"a second root that a mount shows inside the first: the root's path is kept",
       [&](BundleTree& tree, std::vector<std::string>& roots) {
         // M and R/d are now the same folder, so D.app is expected under M and must not appear
         // under R/d as well.
         roots.push_back(tree.path("M"));
         return bind(tree, "R/d", "M");
       },
       {"M/D.app", "R/A.app", "R/b/B.app", "R/c"}},
  };
  for (const auto& c : cases) {
    // Folders a case makes stay on the disk after its child has ended, so each case gets a fresh
    // tree.
    BundleTree tree;
    tree.bundle("R/A.app").bundle("R/b/B.app").bundle("R/c").bundle("R/d/D.app");
    const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
      if (!testing::enterOwnMountNamespace(GetParam(), skipReason)) return {};
      std::vector<std::string> roots = {tree.path("R")};
      if (!c.mount(tree, roots)) {
        skipReason = std::string("cannot bind-mount: ") + std::strerror(errno);
        return {};
      }
      std::ostringstream out;
      // One walk on a single thread sets the pattern; three on eight threads give a result that
      // depends on timing more chances to show. The expected text below repeats its block once per
      // walk, so both must change together.
      for (const unsigned threads : {1u, 8u, 8u, 8u}) {
        const Visited visited = walk(roots, threads);
        for (const auto& folder : visited.candidates)
          out << folder.substr(tree.root().size() + 1) << "\n";
        // Folders without bundles must not be read twice either.
        std::set<std::pair<dev_t, ino_t>> folders;
        for (const auto& folder : visited.entered) {
          struct stat status {};
          // Bind mounts show a folder with the same device and inode numbers, so a pair already in
          // the set means the folder was entered under two paths.
          if (stat(folder.c_str(), &status) != 0 ||
              !folders.emplace(status.st_dev, status.st_ino).second) {
            out << "read again: " << folder << "\n";
          }
        }
        out << "--\n";
      }
      return out.str();
    });
    // A skip returns from the test, so the remaining cases do not run for this kind of namespace.
    if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
    ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << c.name << ": " << outcome.text;
    std::string once;
    for (const auto& relative : c.expected) once += relative + "\n";
    EXPECT_EQ(outcome.text, once + "--\n" + once + "--\n" + once + "--\n" + once + "--\n")
        << c.name;
  }
}

// Starts' folders are open only while folders below them are read, so more roots than the process
// may open files walk like a few.
TEST(FileTreeWalk, MoreRootsThanOpenFilesAllowedAreAllWalked) {
  // More than the 1024 descriptors set below, so keeping one open for each root would run out.
  constexpr int kRoots = 1100;
  BundleTree tree;
  std::vector<std::string> roots;
  std::multiset<std::string> expected;
  for (int i = 0; i < kRoots; ++i) {
    const std::string root = tests::numbered("r", 10000 + i);
    tree.folder(root + "/sub/Copy.app");
    roots.push_back(tree.path(root));
    expected.insert(tree.path(root + "/sub/Copy.app"));
  }
  const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
    // Lowered in the child, so the test process keeps its own limit. Where the hard limit is
    // already below 1024, raising it needs rights, and the test is skipped without them.
    const rlimit limit{1024, 1024};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      skipReason = std::string("cannot lower the open file limit: ") + std::strerror(errno);
      return {};
    }
    const Visited visited = walk(roots, 4);
    // Compared here to keep the child's answer short: "all", or the number of bundles found, which
    // then shows in the failure message.
    return visited.candidates == expected ? "all" : std::to_string(visited.candidates.size());
  });
  if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << outcome.text;
  EXPECT_EQ(outcome.text, "all");
}

}  // namespace
}  // namespace platform
