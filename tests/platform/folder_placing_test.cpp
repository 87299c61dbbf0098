// The placing itself, on a folder of the test's: a signal at any point of a file's copy, its flush
// included, leaves the old file and no temporary; what a killed placing left is removed by the next
// one only where it is the writing user's own temporary.
#include "platform/linux/folder_placing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/scratch_folders.h"
#include "tests/support/process_run.h"

namespace platform {
namespace {

constexpr char kLeftOver[] = ".installpane-0123456789abcdef";

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A placing into folder that accepts every folder, and stops once interrupted has been asked
// stopAt times (never when 0).
struct Placing {
  Placing(const std::string& folder, int stopAt)
      : placing(Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), folder,
                {.folderFault = [](uid_t, mode_t) { return std::nullopt; },
                 .placed = [this](const std::string& path) { placed.push_back(path); },
                 .interrupted = [this, stopAt] { return ++asked == stopAt; }}) {}

  std::vector<std::string> placed;
  int asked = 0;
  FolderPlacing placing;
};

// However far the copy of a file of three pieces has come when the signal is noted (before each
// piece is read, and after the flush, before the rename), the old file stays and no temporary is
// left; a placing never asked to stop puts the new file in place.
TEST(FolderPlacing, ASignalAtAnyPointOfTheCopyLeavesTheOldFileAndNoTemporary) {
  scratch::TemporaryFolder folder;
  std::filesystem::create_directories(folder / "into");
  const std::string source = folder / "Large.pln";
  const std::string copy(3 * 65536 - 1, 'n');
  scratch::writeFile(source, copy);
  const std::string destination = folder / "into/Large.pln";

  // Asked once before each of the three pieces, once at the end of the source, once after the
  // flush: five times in all.
  for (int stopAt = 1; stopAt <= 5; ++stopAt) {
    SCOPED_TRACE(stopAt);
    scratch::writeFile(destination, "old");
    Placing stopped(folder / "into", stopAt);
    ASSERT_TRUE(stopped.placing.check(source));
    EXPECT_FALSE(stopped.placing.place(source));
    EXPECT_EQ(stopped.placing.failure().fault, PlacingFault::kInterrupted);
    EXPECT_EQ(stopped.placing.failure().path, destination);
    EXPECT_EQ(stopped.placed, std::vector<std::string>{});
    EXPECT_TRUE(scratch::readFile(destination) == "old") << "the old file was replaced";
    EXPECT_EQ(namesIn(folder / "into"), std::vector<std::string>{"Large.pln"});
  }
  Placing whole(folder / "into", 0);
  ASSERT_TRUE(whole.placing.place(source));
  EXPECT_EQ(whole.asked, 5) << "the table above missed a point where the copy asks";
  EXPECT_TRUE(scratch::readFile(destination) == copy) << "the new file is not in place whole";
  EXPECT_EQ(namesIn(folder / "into"), std::vector<std::string>{"Large.pln"});
}

// What may be in a folder a file goes into, and whether the placing takes it away.
struct LeftOverCase {
  const char* what;
  const char* name;
  enum class Kind { kFile, kLink, kFolder } kind;
  bool removed;
};

const LeftOverCase kLeftOverCases[] = {
    {"a temporary a killed placing left", kLeftOver, LeftOverCase::Kind::kFile, true},
    {"another one", ".installpane-ffffffffffffffff", LeftOverCase::Kind::kFile, true},
    {"fifteen digits", ".installpane-0123456789abcde", LeftOverCase::Kind::kFile, false},
    {"seventeen digits", ".installpane-0123456789abcdef0", LeftOverCase::Kind::kFile, false},
    {"capital digits", ".installpane-0123456789ABCDEF", LeftOverCase::Kind::kFile, false},
    {"not hidden", "installpane-0123456789abcdef", LeftOverCase::Kind::kFile, false},
    {"the hand-off's", ".InDesignCC2014.0123456789ab", LeftOverCase::Kind::kFile, false},
    {"a link of that name", ".installpane-1111111111111111", LeftOverCase::Kind::kLink, false},
    {"a folder of that name", ".installpane-2222222222222222", LeftOverCase::Kind::kFolder, false},
};

void make(const std::string& path, LeftOverCase::Kind kind) {
  switch (kind) {
    case LeftOverCase::Kind::kFile:
      scratch::writeFile(path, "half");
      break;
    case LeftOverCase::Kind::kLink:
      ASSERT_EQ(::symlink("elsewhere", path.c_str()), 0);
      break;
    case LeftOverCase::Kind::kFolder:
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
      break;
  }
}

// The user's own temporaries of the placing's pattern go; whatever else is there stays, however
// close its name.
TEST(FolderPlacing, RemovesOnlyTheWritingUsersOwnTemporaries) {
  scratch::TemporaryFolder folder;
  std::filesystem::create_directories(folder / "into");
  for (const LeftOverCase& c : kLeftOverCases) make(folder / "into/" + c.name, c.kind);
  scratch::writeFile(folder / "Example.pln", "new");

  Placing placing(folder / "into", 0);
  ASSERT_TRUE(placing.placing.place(folder / "Example.pln"));
  for (const LeftOverCase& c : kLeftOverCases) {
    EXPECT_EQ(scratch::exists(folder / "into/" + c.name), !c.removed) << c.what;
  }
  EXPECT_EQ(scratch::readFile(folder / "into/Example.pln"), "new");
}

// In a sticky folder anyone may write, each user's placing takes away its own temporaries and
// never another's: nobody's placing leaves root's, and root's leaves nobody's.
TEST(FolderPlacing, LeavesAnotherUsersTemporaries) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  scratch::TemporaryFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
  const std::string shared = folder / "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  scratch::writeFile(folder / "Example.pln", "new");
  ASSERT_EQ(::chmod((folder / "Example.pln").c_str(), 0644), 0);
  const std::string roots = shared + "/.installpane-aaaaaaaaaaaaaaaa";
  const std::string nobodys = shared + "/.installpane-bbbbbbbbbbbbbbbb";
  scratch::writeFile(roots, "root's");
  scratch::writeFile(nobodys, "nobody's");
  ASSERT_EQ(::chown(nobodys.c_str(), process_run::kNobody, process_run::kNogroup), 0);

  const process_run::Result asNobody = process_run::runInChild(
      [&] {
        Placing placing(shared, 0);
        if (!placing.placing.place(folder / "Example.pln")) ::_exit(1);
      },
      process_run::Options().withUser(process_run::kNobody));
  ASSERT_EQ(asNobody.exitCode, 0) << process_run::describe(asNobody);
  EXPECT_TRUE(scratch::exists(roots));
  EXPECT_FALSE(scratch::exists(nobodys));

  scratch::writeFile(nobodys, "nobody's");
  ASSERT_EQ(::chown(nobodys.c_str(), process_run::kNobody, process_run::kNogroup), 0);
  ASSERT_EQ(::unlink((shared + "/Example.pln").c_str()), 0);
  Placing asRoot(shared, 0);
  ASSERT_TRUE(asRoot.placing.place(folder / "Example.pln"));
  EXPECT_FALSE(scratch::exists(roots));
  EXPECT_TRUE(scratch::exists(nobodys));
}

}  // namespace
}  // namespace platform
