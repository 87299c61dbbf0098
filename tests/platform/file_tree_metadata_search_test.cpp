#include "platform/linux/file_tree_metadata_search.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/event_run_loop.h"
#include "platform/linux/local_notification_center.h"
#include "tests/platform/child_process.h"
#include "tests/platform/counting_bundle_reader.h"
#include "tests/support/bundle_tree.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using testing::ChildOutcome;
using testing::CountingBundleReader;
using tests::BundleContents;

constexpr std::string_view kTarget = "com.adobe.InDesign";

BundleContents identified(std::string_view identifier) {
  BundleContents contents;
  contents.identifier = std::string(identifier);
  return contents;
}

BundleContents flat(std::string_view identifier) {
  BundleContents contents = identified(identifier);
  contents.flat = true;
  contents.pkgInfo.reset();
  return contents;
}

// A bundle tree whose bundles are given by identifier.
struct Tree : tests::BundleTree {
  void bundle(std::string_view relative, std::string_view identifier) {
    BundleTree::bundle(relative, identified(identifier));
  }
  void flatBundle(std::string_view relative, std::string_view identifier) {
    BundleTree::bundle(relative, flat(identifier));
  }
};

// Changes modes for one test and gives the folders back their read access afterwards, so that the
// tree can be removed also by a user other than root.
class ModeChanges {
 public:
  ~ModeChanges() {
    for (const auto& path : changed_) chmod(path.c_str(), 0755);
  }
  void set(const std::string& path, mode_t mode) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    changed_.push_back(path);
  }

 private:
  std::vector<std::string> changed_;
};

std::vector<std::string> paths(const std::vector<MetadataItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.valueForAttribute(kMDItemPath).value_or("?"));
  return out;
}

bool readable(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 10'000) == 1;
}

// Waits, without running the loop, until the reader has been asked for a bundle.
bool readerAsked(const CountingBundleReader& reader) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (reader.callCount() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class FileTreeSearch : public ::testing::Test {
 protected:
  explicit FileTreeSearch(std::chrono::milliseconds readerDelay = {})
      : reader(diskReader, readerDelay) {}

  // A query over roots for bundles of identifier, whose finishes are counted.
  std::unique_ptr<MetadataQuery> query(std::vector<std::string> roots,
                                       std::string_view identifier = kTarget,
                                       unsigned workers = 0) {
    queries =
        std::make_unique<FileTreeMetadataQueries>(std::move(roots), reader, loop, center, workers);
    auto made = queries->newQuery();
    made->setPredicate(*predicateWithFormat("kMDItemCFBundleIdentifier == %@", identifier));
    center.addObserver(
        this,
        [this, q = made.get()](const Notification& notification) {
          EXPECT_EQ(notification.object, q);
          ++finishes;
        },
        std::string(NSMetadataQueryDidFinishGatheringNotification), made.get());
    return made;
  }

  // Starts a pass and runs the loop until it finishes; the result paths.
  std::vector<std::string> gather(MetadataQuery& q) {
    const int before = finishes;
    q.startQuery();
    EXPECT_TRUE(loop.runUntil([&] { return finishes > before; }, 20s)) << "no finish";
    return paths(q.results());
  }

  // Runs the loop a while longer, for finishes that should not come.
  void settle() {
    loop.runUntil([] { return false; }, 300ms);
  }

  Tree tree;
  DiskBundleReader diskReader;
  CountingBundleReader reader;
  EventRunLoop loop;
  LocalNotificationCenter center;
  std::unique_ptr<FileTreeMetadataQueries> queries;
  int finishes = 0;
};

TEST_F(FileTreeSearch, FindsTheFoldersWhoseBundleHasExactlyTheIdentifier) {
  tree.bundle("Applications/InDesign.app", kTarget);
  tree.bundle("Applications/Other.app", "com.example.Other");
  tree.bundle("Applications/Lower.app", "com.adobe.indesign");
  tree.bundle("Applications/Longer.app", "com.adobe.InDesign.helper");
  tree.folder("Applications/Empty.app");
  tree.bundle("Library/Plug-in.bundle", kTarget);  // found as itself, not as its Contents
  tree.flatBundle("Users/me/Flat Copy", kTarget);
  tree.flatBundle("Users/me/Both", kTarget);
  tree.bundle("Users/me/Both", kTarget);
  tree.file("Users/me/notes.txt", "Info.plist");
  tree.folder("Users/me/Info.plist");  // a folder, not an Info.plist file

  auto q = query({tree.root()});
  EXPECT_EQ(gather(*q), (std::vector<std::string>{
                            tree.path("Applications/InDesign.app"),
                            tree.path("Library/Plug-in.bundle"),
                            tree.path("Users/me/Both"),
                            tree.path("Users/me/Flat Copy"),
                        }));

  // The reader was asked once for each folder that may be a bundle, and for no other.
  const std::map<std::string, int> expectedCalls = {
      {tree.path("Applications/Empty.app"), 1},  {tree.path("Applications/InDesign.app"), 1},
      {tree.path("Applications/Longer.app"), 1}, {tree.path("Applications/Lower.app"), 1},
      {tree.path("Applications/Other.app"), 1},  {tree.path("Library/Plug-in.bundle"), 1},
      {tree.path("Users/me/Both"), 1},           {tree.path("Users/me/Flat Copy"), 1},
  };
  EXPECT_EQ(reader.calls(), expectedCalls);
}

TEST_F(FileTreeSearch, ResultsAreSortedByPathBytewise) {
  for (const char* name : {"b/Z.app", "a/Z.app", "B/a.app", "b/é.app", "b/e.app", "b-c/A.app"}) {
    tree.bundle(name, kTarget);
  }
  auto q = query({tree.root()});
  // Upper case before lower, '-' before '/', and UTF-8 bytes after ASCII.
  EXPECT_EQ(gather(*q), (std::vector<std::string>{
                            tree.path("B/a.app"),
                            tree.path("a/Z.app"),
                            tree.path("b-c/A.app"),
                            tree.path("b/Z.app"),
                            tree.path("b/e.app"),
                            tree.path("b/é.app"),
                        }));
}

TEST_F(FileTreeSearch, CountsTheFoldersTheLatestPassHasRead) {
  tree.folder("x/y").folder("z");
  tree.bundle("x/A.app", kTarget);  // tested, never entered
  auto q = query({tree.root()});
  EXPECT_EQ(queries->foldersRead(), 0u);
  gather(*q);
  // The root, x, x/y and z.
  EXPECT_EQ(queries->foldersRead(), 4u);
  // A new pass counts from nothing, also when it comes from another query.
  auto other = queries->newQuery();
  other->setPredicate(*predicateWithFormat("kMDItemCFBundleIdentifier == %@", kTarget));
  other->startQuery();
  gather(*q);
  EXPECT_EQ(queries->foldersRead(), 4u);
}

TEST_F(FileTreeSearch, SymbolicLinksAreNotFollowed) {
  Tree elsewhere;
  elsewhere.bundle("Real.app", kTarget);
  elsewhere.bundle("Folder/Inside.app", kTarget);
  tree.bundle("root/Here.app", kTarget);
  tree.link("root/loop", ".");
  tree.link("root/up", "..");
  tree.link("root/deep/back", "../..");
  tree.link("root/Linked.app", elsewhere.path("Real.app"));
  tree.link("root/linked folder", elsewhere.path("Folder"));
  tree.link("root/Flat/Info.plist", elsewhere.path("Real.app/Contents/Info.plist"));
  tree.link("root link", tree.path("root"));

  auto q = query({tree.path("root")});
  EXPECT_EQ(gather(*q), std::vector<std::string>{tree.path("root/Here.app")});
  // Neither the linked bundle nor the folder with a linked Info.plist was looked at.
  EXPECT_EQ(reader.calls().size(), 1u);

  // A root that is itself a link is not entered either.
  auto throughLink = query({tree.path("root link")});
  EXPECT_EQ(gather(*throughLink), std::vector<std::string>{});
}

TEST_F(FileTreeSearch, ApplicationBundlesAreTestedButNotEntered) {
  tree.bundle("Apps/Outer.app", "com.example.Outer");
  tree.bundle("Apps/Outer.app/Contents/Library/Inner.app", kTarget);
  tree.bundle("Apps/Outer.app/Contents/Plug-ins/Helper.bundle", kTarget);
  tree.bundle("Apps/Match.app", kTarget);
  tree.bundle("Apps/Match.app/Contents/Frameworks/Nested.app", kTarget);
  tree.bundle("Apps/Plain.bundle/Contents/Resources/Deep.app", kTarget);  // not an app: entered

  auto q = query({tree.path("Apps")});
  EXPECT_EQ(gather(*q), (std::vector<std::string>{
                            tree.path("Apps/Match.app"),
                            tree.path("Apps/Plain.bundle/Contents/Resources/Deep.app"),
                        }));

  // A root that is an application bundle is tested, and not entered.
  auto atBundle = query({tree.path("Apps/Match.app")});
  EXPECT_EQ(gather(*atBundle), std::vector<std::string>{tree.path("Apps/Match.app")});
}

TEST_F(FileTreeSearch, UnreadableFoldersArePassedOverSilently) {
  tree.bundle("open/A.app", kTarget);
  tree.bundle("closed/B.app", kTarget);
  tree.bundle("listable only/C.app", kTarget);
  tree.bundle("listable only/sub/D.app", kTarget);
  tree.bundle("closed bundle.app", kTarget);
  ModeChanges modes;
  modes.set(tree.root(), 0755);
  modes.set(tree.path("closed"), 0);
  modes.set(tree.path("listable only"), 0444);  // entries readable, folders inside unreachable
  modes.set(tree.path("closed bundle.app"), 0);

  // Root reads every folder whatever its mode; only a process without root's rights sees the
  // modes bind, so the pass runs in a child that gives those rights up.
  const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
    if (!testing::dropRootRights(skipReason)) return {};
    if (::access(tree.root().c_str(), R_OK | X_OK) != 0) {
      skipReason = "the unprivileged user cannot reach " + tree.root();
      return {};
    }
    auto q = query({tree.root()});
    std::ostringstream out;
    for (const auto& path : gather(*q)) out << path << "\n";
    out << "finishes " << finishes << "\n";
    return out.str();
  });
  if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << outcome.text;
  EXPECT_EQ(outcome.text, tree.path("open/A.app") + "\nfinishes 1\n");
}

TEST_F(FileTreeSearch, EachStartEndsInOneFinishForTheLatestStart) {
  for (int i = 0; i < 20; ++i) tree.bundle(tests::numbered("f", i) + "/Copy.app", kTarget);
  auto q = query({tree.root()});

  // Started again and again while gathering: only the latest pass reports.
  for (int i = 0; i < 5; ++i) q->startQuery();
  EXPECT_TRUE(loop.runUntil([&] { return finishes > 0; }, 20s));
  settle();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(q->results().size(), 20u);

  // Started after each finish, as a pane entered again does: one finish each, with fresh results.
  tree.bundle("later/Copy.app", kTarget);
  EXPECT_EQ(gather(*q).size(), 21u);
  EXPECT_EQ(gather(*q).size(), 21u);
  settle();
  EXPECT_EQ(finishes, 3);
}

TEST_F(FileTreeSearch, StoppedPassReportsNothingAndStartsAfreshWhenStartedAgain) {
  tree.bundle("Applications/InDesign.app", kTarget);
  auto q = query({tree.root()});

  q->startQuery();
  q->stopQuery();
  settle();
  EXPECT_EQ(finishes, 0);

  // A finish already waiting in the run loop when the query stops is not delivered either.
  q->startQuery();
  ASSERT_TRUE(readable(loop.wakeFd()));
  q->stopQuery();
  loop.runOnce();
  settle();
  EXPECT_EQ(finishes, 0);

  EXPECT_EQ(gather(*q), std::vector<std::string>{tree.path("Applications/InDesign.app")});
  EXPECT_EQ(finishes, 1);
}

TEST_F(FileTreeSearch, HandlerMayReadStopAndStartAgainAsThePaneDoes) {
  tree.bundle("A.app", kTarget);
  auto q = query({tree.root()});
  std::vector<std::vector<std::string>> seen;
  center.addObserver(
      &seen,
      [&](const Notification&) {
        q->disableUpdates();
        seen.push_back(paths(q->results()));
        q->stopQuery();
      },
      std::string(NSMetadataQueryDidFinishGatheringNotification), q.get());

  gather(*q);
  tree.bundle("B.app", kTarget);
  gather(*q);
  settle();
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                      {tree.path("A.app")},
                      {tree.path("A.app"), tree.path("B.app")},
                  }));
}

TEST_F(FileTreeSearch, SeveralRootsGiveOneSortedListWithoutRepeats) {
  tree.bundle("second/B.app", kTarget);
  tree.bundle("first/A.app", kTarget);
  tree.bundle("first/inner/C.app", kTarget);
  tree.bundle("third/D.app", "com.example.Other");

  auto q = query({tree.path("second"), tree.path("first"), tree.path("first/inner"),
                  tree.path("third"), tree.path("missing"), tree.path("second/")});
  EXPECT_EQ(gather(*q), (std::vector<std::string>{
                            tree.path("first/A.app"),
                            tree.path("first/inner/C.app"),
                            tree.path("second/B.app"),
                        }));
}

TEST_F(FileTreeSearch, RootsWrittenThroughLinksOrDotDotGiveEachBundleOnce) {
  for (const char* name : {"real/A.app", "real/b/B.app", "real/c/C.app", "real/d/e/D.app"}) {
    tree.bundle(name, kTarget);
  }
  tree.folder("real/x");
  tree.link("via", ".").link("to real", "real");
  // The reader sees the paths too: a repeat the sort cannot fold away would show there.
  auto q = query({tree.path("via/real"), tree.path("real/x/.."), tree.path("real"),
                  tree.path("to real/b"), tree.path("via/via/real/d/e/.."), tree.path("real/.")});
  EXPECT_EQ(gather(*q), (std::vector<std::string>{
                            tree.path("real/A.app"),
                            tree.path("real/b/B.app"),
                            tree.path("real/c/C.app"),
                            tree.path("real/d/e/D.app"),
                        }));
  for (const auto& [path, count] : reader.calls()) EXPECT_EQ(count, 1) << path;
}

class FileTreeSearchUnderMounts : public FileTreeSearch,
                                  public ::testing::WithParamInterface<testing::MountNamespace> {};

INSTANTIATE_TEST_SUITE_P(Namespaces, FileTreeSearchUnderMounts,
                         ::testing::Values(testing::MountNamespace::kAsRoot,
                                           testing::MountNamespace::kInUserNamespace),
                         [](const auto& info) { return testing::nameOf(info.param); });

// Bind mounts that show the tree again, inside itself and beside itself: each bundle is read once
// and listed once, under its smallest path.
TEST_P(FileTreeSearchUnderMounts, FoldersShownAgainByBindMountsGiveEachBundleOnce) {
  for (const char* name : {"R/A.app", "R/b/B.app", "R/d/e/D.app"}) tree.bundle(name, kTarget);
  tree.bundle("R/Other.app", "com.example.Other");
  for (const char* name : {"R/s1", "R/s2", "R/s3", "R/z/m", "S"}) tree.folder(name);
  const ChildOutcome outcome = testing::runInChild([&](std::string& skipReason) -> std::string {
    if (!testing::enterOwnMountNamespace(GetParam(), skipReason)) return {};
    for (const auto& [from, to] :
         {std::pair{"R", "R/s1"}, {"R", "R/s2"}, {"R/s1", "R/s3"}, {"R/d", "R/z/m"}, {"R", "S"}}) {
      if (::mount(tree.path(from).c_str(), tree.path(to).c_str(), nullptr, MS_BIND | MS_REC,
                  nullptr) != 0) {
        skipReason = std::string("cannot bind-mount: ") + std::strerror(errno);
        return {};
      }
    }
    auto q = query({tree.path("S"), tree.path("R")}, kTarget, 4);
    std::ostringstream out;
    for (const auto& path : gather(*q)) out << path.substr(tree.root().size() + 1) << "\n";
    for (const auto& [path, count] : reader.calls()) {
      if (count != 1) out << "read " << count << " times: " << path << "\n";
    }
    out << "finishes " << finishes << "\n";
    return out.str();
  });
  if (outcome.kind == ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, ChildOutcome::Kind::kRan) << outcome.text;
  EXPECT_EQ(outcome.text, "R/A.app\nR/b/B.app\nR/d/e/D.app\nfinishes 1\n");
}

TEST_F(FileTreeSearch, OtherPredicatesFindNothingButStillFinishOnce) {
  tree.bundle("A.app", kTarget);
  struct Case {
    std::optional<Predicate> predicate;
  };
  const std::vector<Case> cases = {
      {Predicate{std::string(kMDItemPath), tree.path("A.app")}},
      {Predicate{"kMDItemCFBundleIdentifierX", std::string(kTarget)}},
      {std::nullopt},
  };
  for (const auto& c : cases) {
    queries =
        std::make_unique<FileTreeMetadataQueries>(std::vector{tree.root()}, reader, loop, center);
    auto q = queries->newQuery();
    if (c.predicate) q->setPredicate(*c.predicate);
    int count = 0;
    center.addObserver(
        &count, [&](const Notification&) { ++count; },
        std::string(NSMetadataQueryDidFinishGatheringNotification), q.get());
    q->startQuery();
    EXPECT_TRUE(loop.runUntil([&] { return count > 0; }, 10s));
    settle();
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(q->results().empty());
    center.removeObserver(&count);
  }
  EXPECT_EQ(reader.callCount(), 0);
}

TEST_F(FileTreeSearch, DestroyedQueryLeavesItsQueuedFinishHarmless) {
  tree.bundle("A.app", kTarget);
  auto q = query({tree.root()});
  q->startQuery();
  ASSERT_TRUE(readable(loop.wakeFd()));
  q.reset();
  EXPECT_EQ(loop.runOnce(), 1u);
  EXPECT_EQ(finishes, 0);
}

// Every bundle takes the reader a while, so that a pass can be caught under way.
class SlowFileTreeSearch : public FileTreeSearch {
 protected:
  SlowFileTreeSearch() : FileTreeSearch(5ms) {}
};

TEST_F(SlowFileTreeSearch, StopEndsTheWorkersPromptly) {
  constexpr int kBundles = 400;
  constexpr unsigned kWorkers = 4;
  for (int i = 0; i < kBundles; ++i) tree.bundle(tests::numbered("f", i) + "/Copy.app", kTarget);
  auto q = query({tree.root()}, kTarget, kWorkers);

  q->startQuery();
  ASSERT_TRUE(readerAsked(reader));
  q->stopQuery();
  const int atStop = reader.callCount();
  q.reset();  // waits for the workers
  // Each worker may finish the bundle it was reading, and no more.
  EXPECT_LE(reader.callCount(), atStop + static_cast<int>(kWorkers));
  EXPECT_LT(atStop, kBundles / 2);
  settle();
  EXPECT_EQ(finishes, 0);
}

// The signals a thread of the process blocks, as the kernel shows them.
std::uint64_t blockedSignals(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

// The walkers never take a signal: a handler the user interface installs (libedit's is not safe
// on two threads at once) runs on the thread that started the search, and what it interrupts is
// that thread's wait.
TEST_F(SlowFileTreeSearch, TheWalkersLeaveEverySignalToTheThreadThatStartedThem) {
  for (int i = 0; i < 40; ++i) tree.bundle(tests::numbered("f", i) + "/Copy.app", kTarget);
  auto q = query({tree.root()}, kTarget, 4);
  q->startQuery();
  ASSERT_TRUE(readerAsked(reader));
  const std::string self = std::to_string(::gettid());
  int walkers = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    const std::string tid = task.path().filename().string();
    const std::uint64_t blocked = blockedSignals(tid);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCONT, SIGWINCH}) {
      const bool isBlocked = (blocked >> (number - 1)) & 1;
      EXPECT_EQ(isBlocked, tid != self) << "thread " << tid << ", signal " << number;
    }
    walkers += tid != self;
  }
  EXPECT_EQ(walkers, 4);
  q->stopQuery();
}

TEST_F(SlowFileTreeSearch, RestartWhileGatheringAbandonsTheEarlierPass) {
  constexpr int kBundles = 200;
  for (int i = 0; i < kBundles; ++i) tree.bundle(tests::numbered("f", i) + "/Copy.app", kTarget);
  auto q = query({tree.root()}, kTarget, 4);

  q->startQuery();
  ASSERT_TRUE(readerAsked(reader));
  EXPECT_EQ(gather(*q).size(), static_cast<std::size_t>(kBundles));
  settle();
  EXPECT_EQ(finishes, 1);
  // The first pass stopped early: far fewer than two full passes of reading.
  EXPECT_LT(reader.callCount(), kBundles + kBundles / 2);
}

}  // namespace
}  // namespace platform
