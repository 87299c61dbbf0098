/*
 * Checks a memory that gives back a bundle's facts only while the stamp of its files stays the
 * same, and that keeps only what was read long enough after the last change. The first tests call
 * remember and recall directly, with made-up stamps and start times. The later ones put the memory
 * behind a DiskBundleReader on a real folder tree and compare its answers with those of a reader
 * that has no memory. Those need a clock set ahead, because files written moments earlier would
 * otherwise not be kept.
 */
#include "platform/linux/remembered_bundle_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/disk_bundle_reader.h"
#include "tests/support/bundle_tree.h"

namespace {

using platform::BundleFacts;
using platform::BundleStamp;
using platform::DiskBundleReader;
using platform::FileStamp;
using platform::RememberedBundleFacts;
using tests::BundleTree;

constexpr std::time_t kChanged = 1'700'000'000;

// The modification time lies 60 seconds before the change time, so the two can be told apart: a
// settling rule measured from the modification time would wrongly keep the case that is a
// nanosecond short.
FileStamp fileChangedAt(std::time_t seconds, long nanoseconds = 0) {
  return {.found = true,
          .device = 2049,
          .inode = 77,
          .mode = S_IFREG | 0644,
          .size = 3000,
          .modified = {.tv_sec = seconds - 60, .tv_nsec = 5},
          .changed = {.tv_sec = seconds, .tv_nsec = nanoseconds}};
}

// The flat Info.plist and the link stamp stay at their defaults, which stand for files that were
// not found.
BundleStamp stampOfABundle() {
  BundleStamp stamp;
  stamp.folder = fileChangedAt(kChanged);
  stamp.folder.mode = S_IFDIR | 0755;
  stamp.infoPlist = fileChangedAt(kChanged);
  stamp.pkgInfo = fileChangedAt(kChanged);
  stamp.pkgInfo.inode = 78;
  return stamp;
}

// Start times of reads are counted from kChanged; a negative number puts the read before the
// change.
std::timespec later(std::time_t seconds) { return {.tv_sec = kChanged + seconds, .tv_nsec = 0}; }

// The bundlePath in here is the key: remember takes no path of its own, and recall must be asked
// with this one.
const BundleFacts kFacts{"com.adobe.InDesign", "10500", 0x4150504C, "/Applications/X.app"};

TEST(RememberedBundleFacts, RecallsOnlyUnderTheSameStamp) {
  RememberedBundleFacts memory;
  const BundleStamp stamp = stampOfABundle();
  memory.remember(stamp, kFacts, later(60));
  EXPECT_EQ(memory.recall(kFacts.bundlePath, stamp), kFacts);
  EXPECT_EQ(memory.recall("/Applications/Y.app", stamp), std::nullopt);

  const struct {
    const char* name;
    std::function<void(BundleStamp&)> change;
  } cases[] = {
      {"another device", [](BundleStamp& s) { s.infoPlist.device += 1; }},
      {"another inode", [](BundleStamp& s) { s.infoPlist.inode += 1; }},
      {"another mode", [](BundleStamp& s) { s.infoPlist.mode = S_IFREG | 0600; }},
      {"another size", [](BundleStamp& s) { s.pkgInfo.size += 1; }},
      {"modified a second later", [](BundleStamp& s) { s.infoPlist.modified.tv_sec += 1; }},
      {"modified a nanosecond later", [](BundleStamp& s) { s.pkgInfo.modified.tv_nsec += 1; }},
      {"changed a nanosecond later", [](BundleStamp& s) { s.infoPlist.changed.tv_nsec += 1; }},
      {"Info.plist gone", [](BundleStamp& s) { s.infoPlist = {}; }},
      {"a dangling link in its place",
       [](BundleStamp& s) {
         // The link itself is there but leads to no file, so it differs from a plain missing
         // Info.plist only in the link's own stamp.
         s.infoPlist = {};
         s.infoPlistLink = fileChangedAt(kChanged);
       }},
      {"PkgInfo gone", [](BundleStamp& s) { s.pkgInfo = {}; }},
      {"the folder replaced", [](BundleStamp& s) { s.folder.inode += 1; }},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that it differs from the remembered stamp in that one respect
    // alone.
    BundleStamp changed = stamp;
    c.change(changed);
    EXPECT_EQ(memory.recall(kFacts.bundlePath, changed), std::nullopt) << c.name;
  }
  // What stat failed on says nothing more than that it failed.
  BundleStamp noFlat = stamp;
  // Only the inode is set and the file still counts as not found, so the stamps must compare as
  // equal.
  noFlat.flatInfoPlist.inode = 12;
  EXPECT_EQ(memory.recall(kFacts.bundlePath, noFlat), kFacts);
}

// A file changed within a tick of its file system's clock before it was read could change again
// without its change time moving, so only files changed long enough before the read are kept.
TEST(RememberedBundleFacts, KeepsOnlyFilesChangedLongEnoughBeforeTheRead) {
  const std::time_t settled = RememberedBundleFacts::kSettledSeconds;
  const struct {
    const char* name;
    std::function<void(BundleStamp&)> change;
    // When the read began; the change times of the files are measured against this moment.
    std::timespec started;
    bool kept;
  } cases[] = {
      {"exactly settled", [](BundleStamp&) {}, later(settled), true},
      {"a nanosecond short", [](BundleStamp& s) { s.pkgInfo.changed.tv_nsec = 1; }, later(settled),
       false},
      {"Info.plist changed just before", [](BundleStamp& s) { s.infoPlist.changed.tv_sec += 60; },
       later(61), false},
      {"the flat Info.plist changed just before",
       [](BundleStamp& s) {
         // Info.plist is cleared so that the flat one is in use: it changed at 60 and the read
         // began at 61. PkgInfo had been unchanged for 61 seconds, so the flat file alone must
         // prevent keeping.
         s.infoPlist = {};
         s.flatInfoPlist = fileChangedAt(kChanged + 60);
       },
       later(61), false},
      {"changed in the future", [](BundleStamp&) {}, later(-10), false},
      // The folder and a dangling link give no facts of their own.
      {"the folder changed just before", [](BundleStamp& s) { s.folder.changed.tv_sec += 60; },
       later(61), true},
  };
  for (const auto& c : cases) {
    BundleStamp stamp = stampOfABundle();
    c.change(stamp);
    // A new memory for each case, since an entry kept by an earlier one has the same path and
    // could answer for it.
    RememberedBundleFacts memory;
    memory.remember(stamp, kFacts, c.started);
    EXPECT_EQ(memory.recall(kFacts.bundlePath, stamp).has_value(), c.kept) << c.name;
  }
}

TEST(RememberedBundleFacts, AnUnsettledReadForgetsWhatWasKept) {
  RememberedBundleFacts memory;
  const BundleStamp stamp = stampOfABundle();
  memory.remember(stamp, kFacts, later(60));
  BundleStamp rewritten = stamp;
  rewritten.infoPlist.changed.tv_sec += 100;
  // The file changed at 100 and the read began at 101, too soon to keep. Not storing the new facts
  // is not enough: the older entry for the same path must go as well, hence a size of 0.
  memory.remember(rewritten, kFacts, later(101));
  EXPECT_EQ(memory.size(), 0u);
  EXPECT_EQ(memory.recall(kFacts.bundlePath, stamp), std::nullopt);
}

TEST(RememberedBundleFacts, StartsOverPastItsBudget) {
  RememberedBundleFacts memory;
  const BundleStamp stamp = stampOfABundle();
  BundleFacts facts = kFacts;
  facts.bundlePath = "/Applications/First.app";
  memory.remember(stamp, facts, later(60));
  std::size_t before = memory.size();
  int kept = 1;
  // Each entry costs more than its fixed part, so the budget is reached within this many.
  const int most = static_cast<int>(RememberedBundleFacts::kBudgetBytes / sizeof(BundleStamp));
  // Running out of tries leaves kept at most + 1, which the assertion below reports, while a break
  // leaves it within the limit.
  for (; kept <= most; ++kept) {
    facts.bundlePath = tests::numbered("/Applications/Copies/", kept) + "/X.app";
    memory.remember(stamp, facts, later(60));
    // Every path is new, so the size grows by one each time until the memory starts over. Stopping
    // here leaves facts holding the entry that set that off, which is looked up below.
    if (memory.size() <= before) break;
    before = memory.size();
  }
  ASSERT_LE(kept, most) << "the memory grew past its budget";
  // The old entries are dropped before the new one is stored, so one remains rather than none.
  EXPECT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory.recall("/Applications/First.app", stamp), std::nullopt);
  EXPECT_EQ(memory.recall(facts.bundlePath, stamp), facts);

  BundleFacts huge = kFacts;
  // A version of 1,048,576 characters makes an entry too big to keep even on its own. Its path was
  // not used earlier in this test, so the lookup can only concern this entry.
  huge.version = std::string(1 << 20, '1');
  memory.remember(stamp, huge, later(60));
  EXPECT_EQ(memory.recall(huge.bundlePath, stamp), std::nullopt);
}

// Through the reader, with a clock an hour ahead so that every file counts as settled.
std::timespec anHourAhead() {
  std::timespec now = RememberedBundleFacts::realTime();
  now.tv_sec += 3600;
  return now;
}

// Waits until the file system's clock has moved past the last change of path, so that a change
// made now gives path's folder a change time of its own.
void waitForTheNextTick(const BundleTree& tree, const std::string& path) {
  // A failed assertion in here ends only this helper; the test calling it is marked as failed but
  // carries on.
  struct stat seen {};
  ASSERT_EQ(::lstat(path.c_str(), &seen), 0) << path;
  const std::string probe = tree.path("tick");
  for (int tries = 0; tries < 2000; ++tries) {
    // Opening with "w" creates or truncates the probe, which gives it a new change time. It lies
    // in the same tree, so its time comes from the clock that stamps the bundle's files.
    std::FILE* file = std::fopen(probe.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    struct stat now {};
    ASSERT_EQ(::stat(probe.c_str(), &now), 0);
    // Nanoseconds count only within the same second: 11.1 is later than 10.9 although its fraction
    // is smaller.
    if (now.st_ctim.tv_sec > seen.st_ctim.tv_sec ||
        (now.st_ctim.tv_sec == seen.st_ctim.tv_sec && now.st_ctim.tv_nsec > seen.st_ctim.tv_nsec)) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the file system's clock did not move";
}

TEST(RememberingReader, GivesTheFactsItReadWhileNothingChanged) {
  const struct {
    const char* name;
    std::function<void(BundleTree&)> make;
  } cases[] = {
      {"xml", [](BundleTree& t) { t.bundle("X.app"); }},
      {"binary", [](BundleTree& t) { t.bundle("X.app", {.format = tests::PlistFormat::binary}); }},
      {"flat", [](BundleTree& t) { t.bundle("X.app", {.pkgInfo = std::nullopt, .flat = true}); }},
      {"plain folder", [](BundleTree& t) { t.folder("X.app/Contents"); }},
      {"garbage", [](BundleTree& t) { t.file("X.app/Contents/Info.plist", "garbage"); }},
      {"dangling link beside flat",
       [](BundleTree& t) {
         t.link("X.app/Contents/Info.plist", "nowhere")
             .file("X.app/Info.plist", tests::infoPlist({}));
       }},
  };
  for (const auto& c : cases) {
    BundleTree tree;
    c.make(tree);
    RememberedBundleFacts memory(anHourAhead);
    const DiskBundleReader reader(&memory);
    // The expected facts come from a reader without a memory, so a wrong entry cannot confirm
    // itself.
    const std::optional<BundleFacts> read = DiskBundleReader().bundleWithPath(tree.path("X.app"));
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(reader.bundleWithPath(tree.path("X.app")), read) << c.name;
    // The call before this one read the disk and filled the memory, even for a plain folder or a
    // garbage Info.plist. The next two can then be answered from it, by path and by listing the
    // folder.
    EXPECT_EQ(memory.size(), 1u) << c.name;
    EXPECT_EQ(reader.bundleWithPath(tree.path("X.app")), read) << c.name;
    EXPECT_EQ(reader.bundlesFromDirectory(tree.root()), std::vector<BundleFacts>{*read}) << c.name;
  }
}

// A file rewritten a tick after the first read must be read again, however little changed.
TEST(RememberingReader, ReadsABundleAgainOnceAnyOfItsFilesChanged) {
  const auto rewrite = [](BundleTree& t, const char* file, const std::string& bytes) {
    t.file(file, bytes);
  };
  const struct {
    const char* name;
    std::function<void(BundleTree&)> change;
  } cases[] = {
      {"same size, new version",
       [&](BundleTree& t) {
         rewrite(t, "X.app/Contents/Info.plist", tests::infoPlist({.version = "10600"}));
       }},
      {"replaced by a rename",
       [&](BundleTree& t) {
         rewrite(t, "new", tests::infoPlist({.version = "10999"}));
         // The new file was made while the old one still existed, so the same path now leads to
         // another inode.
         std::filesystem::rename(t.path("new"), t.path("X.app/Contents/Info.plist"));
       }},
      {"emptied", [&](BundleTree& t) { rewrite(t, "X.app/Contents/Info.plist", ""); }},
      {"PkgInfo rewritten",
       [&](BundleTree& t) { rewrite(t, "X.app/Contents/PkgInfo", "BNDL????"); }},
      {"PkgInfo removed",
       [](BundleTree& t) { std::filesystem::remove(t.path("X.app/Contents/PkgInfo")); }},
      {"a flat one in its place",
       [&](BundleTree& t) {
         std::filesystem::remove(t.path("X.app/Contents/Info.plist"));
         rewrite(t, "X.app/Info.plist", tests::infoPlist({.version = "10777"}));
       }},
      {"a dangling link in its place",
       [](BundleTree& t) {
         std::filesystem::remove(t.path("X.app/Contents/Info.plist"));
         t.link("X.app/Contents/Info.plist", "nowhere");
       }},
      {"Contents replaced",
       [](BundleTree& t) {
         // The old folder is renamed rather than deleted, so its inodes stay in use and the files
         // that take its place cannot be given the same ones.
         std::filesystem::rename(t.path("X.app/Contents"), t.path("X.app/Old"));
         t.bundle("Y.app", {.version = "10888"});
         std::filesystem::rename(t.path("Y.app/Contents"), t.path("X.app/Contents"));
       }},
      {"the bundle replaced",
       [](BundleTree& t) {
         std::filesystem::rename(t.path("X.app"), t.path("Old.app"));
         t.bundle("X.app", {.pkgInfo = "BNDL????"});
       }},
  };
  for (const auto& c : cases) {
    BundleTree tree;
    tree.bundle("X.app");
    RememberedBundleFacts memory(anHourAhead);
    const DiskBundleReader reader(&memory);
    const std::optional<BundleFacts> first = reader.bundleWithPath(tree.path("X.app"));
    ASSERT_TRUE(first) << c.name;
    // The facts must be in the memory before the change, or the final comparison would pass
    // without testing whether an outdated entry is refused.
    ASSERT_EQ(memory.size(), 1u) << c.name;
    waitForTheNextTick(tree, tree.path("X.app/Contents/Info.plist"));
    c.change(tree);
    const std::optional<BundleFacts> now = DiskBundleReader().bundleWithPath(tree.path("X.app"));
    // Each change must alter the facts; if they stayed equal, an outdated answer would look like a
    // correct one.
    ASSERT_NE(now, first) << c.name;
    EXPECT_EQ(reader.bundleWithPath(tree.path("X.app")), now) << c.name;
  }
}

TEST(RememberedBundleFacts, TheRealClockKeepsNothingJustWritten) {
  BundleTree tree;
  tree.bundle("X.app");
  // Without a clock handed in, the files written just above count as changed too recently, so the
  // answer is right but nothing is stored.
  RememberedBundleFacts memory;
  const DiskBundleReader reader(&memory);
  EXPECT_EQ(reader.bundleWithPath(tree.path("X.app")),
            DiskBundleReader().bundleWithPath(tree.path("X.app")));
  EXPECT_EQ(memory.size(), 0u);
}

}  // namespace
