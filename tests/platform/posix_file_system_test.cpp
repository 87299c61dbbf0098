#include "platform/linux/posix_file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <string>

#include "tests/platform/scratch_folders.h"

namespace platform {
namespace {

using scratch::exists;
using scratch::isFolder;
using scratch::writeFile;

std::string linkTarget(const std::string& path) {
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  return length < 0 ? std::string() : std::string(buffer.data(), static_cast<std::size_t>(length));
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  scratch::TemporaryFolder root;
  PosixFileSystem fileSystem;
};

TEST_F(PosixFileSystemTest, UnlinkRemovesAFileOrALinkButNotWhatTheLinkNames) {
  writeFile(root / "file", "x");
  ::mkdir((root / "folder").c_str(), 0755);
  ::symlink((root / "folder").c_str(), (root / "link").c_str());

  EXPECT_EQ(fileSystem.unlink(root / "file"), 0);
  EXPECT_EQ(fileSystem.unlink(root / "link"), 0);
  EXPECT_FALSE(exists(root / "file"));
  EXPECT_FALSE(exists(root / "link"));
  EXPECT_TRUE(isFolder(root / "folder"));
}

TEST_F(PosixFileSystemTest, UnlinkFailsForNothingThereAndForAFolder) {
  ::mkdir((root / "folder").c_str(), 0755);

  EXPECT_EQ(fileSystem.unlink(root / "missing"), -1);
  EXPECT_EQ(fileSystem.unlink(root / "folder"), -1);
  EXPECT_TRUE(isFolder(root / "folder"));
}

TEST_F(PosixFileSystemTest, APathWithANulByteNeverReachesTheFileBeforeIt) {
  writeFile(root / "kept", "x");
  const std::string cut = root / std::string("kept\0more", 9);

  EXPECT_EQ(fileSystem.unlink(cut), -1);
  EXPECT_EQ(fileSystem.symlink("/anywhere", root / std::string("new\0link", 8)), -1);
  EXPECT_FALSE(fileSystem.createDirectoryAtPath(root / std::string("dir\0x", 5), true));
  EXPECT_TRUE(exists(root / "kept"));
  EXPECT_FALSE(exists(root / "new"));
  EXPECT_FALSE(exists(root / "dir"));
}

TEST_F(PosixFileSystemTest, SymlinkPointsAtATargetThatNeedNotExist) {
  EXPECT_EQ(fileSystem.symlink("/no/such/installation", root / "link"), 0);
  EXPECT_EQ(linkTarget(root / "link"), "/no/such/installation");
}

TEST_F(PosixFileSystemTest, SymlinkDoesNotReplaceWhatIsThere) {
  writeFile(root / "file", "kept");
  ::symlink("/old", (root / "link").c_str());

  EXPECT_EQ(fileSystem.symlink("/new", root / "file"), -1);
  EXPECT_EQ(fileSystem.symlink("/new", root / "link"), -1);
  EXPECT_EQ(linkTarget(root / "link"), "/old");
  EXPECT_EQ(scratch::readFile(root / "file"), "kept");
}

struct CreateCase {
  const char* name;
  std::function<void(const scratch::TemporaryFolder&)> before;
  std::string path;  // under the root
  bool withIntermediateDirectories;
  bool reported;
  bool folderAfterwards;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

void nothing(const scratch::TemporaryFolder&) {}

const CreateCase kCreateCases[] = {
    {"NewFolder", nothing, "private", false, true, true},
    {"NewFolderWithIntermediates", nothing, "private", true, true, true},
    {"IntermediateFolders", nothing, "private/tmp/deeper", true, true, true},
    {"MissingParentWithoutIntermediates", nothing, "private/tmp", false, false, false},
    {"FolderThereAlready",
     [](const scratch::TemporaryFolder& root) { ::mkdir((root / "private").c_str(), 0755); },
     "private", false, true, true},
    {"FolderThereAlreadyWithIntermediates",
     [](const scratch::TemporaryFolder& root) {
       ::mkdir((root / "private").c_str(), 0755);
       ::mkdir((root / "private/tmp").c_str(), 0755);
     },
     "private/tmp", true, true, true},
    {"DoubledAndTrailingSlashes", nothing, "private//tmp/", true, true, true},
    {"FileInTheWay", [](const scratch::TemporaryFolder& root) { writeFile(root / "private", "x"); },
     "private", true, false, false},
    {"FileInTheWayOfAnIntermediate",
     [](const scratch::TemporaryFolder& root) { writeFile(root / "private", "x"); }, "private/tmp",
     true, false, false},
    {"LinkToAFileInTheWay",
     [](const scratch::TemporaryFolder& root) {
       writeFile(root / "file", "x");
       ::symlink((root / "file").c_str(), (root / "private").c_str());
     },
     "private", true, false, false},
    {"DanglingLinkInTheWay",
     [](const scratch::TemporaryFolder& root) {
       ::symlink((root / "gone").c_str(), (root / "private").c_str());
     },
     "private", true, false, false},
    {"LinkToAFolder",
     [](const scratch::TemporaryFolder& root) {
       ::mkdir((root / "real").c_str(), 0755);
       ::symlink((root / "real").c_str(), (root / "private").c_str());
     },
     "private/tmp", true, true, true},
};

class CreateDirectoryTest : public PosixFileSystemTest,
                            public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateDirectoryTest, ReportsWhetherAFolderIsThereAfterwards) {
  const CreateCase& c = GetParam();
  c.before(root);
  const std::string path = root / c.path;

  EXPECT_EQ(fileSystem.createDirectoryAtPath(path, c.withIntermediateDirectories), c.reported);
  struct stat st {};
  const bool folder = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  EXPECT_EQ(folder, c.folderAfterwards);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateDirectoryTest, ::testing::ValuesIn(kCreateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PosixFileSystemTest, CreateDirectoryFailsForAnEmptyPath) {
  EXPECT_FALSE(fileSystem.createDirectoryAtPath("", true));
  EXPECT_FALSE(fileSystem.createDirectoryAtPath("", false));
}

TEST_F(PosixFileSystemTest, CreateDirectoryMakesRelativePathsFromTheWorkingFolder) {
  const std::string before = std::filesystem::current_path();
  ASSERT_EQ(::chdir(root.path().c_str()), 0);
  const bool made = fileSystem.createDirectoryAtPath("private/tmp", true);
  ASSERT_EQ(::chdir(before.c_str()), 0);

  EXPECT_TRUE(made);
  EXPECT_TRUE(isFolder(root / "private/tmp"));
}

TEST(PosixFileSystemFull, AFailureAfterSomeFoldersWereMadeIsReported) {
  // Room for the root and one more item only, so the second folder cannot be made.
  scratch::ScratchMount volume("tmpfs", "size=64k,nr_inodes=2");
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  PosixFileSystem fileSystem;

  EXPECT_FALSE(fileSystem.createDirectoryAtPath(volume / "private/tmp", true));
  EXPECT_TRUE(isFolder(volume / "private"));
  EXPECT_FALSE(exists(volume / "private/tmp"));
}

class ReadOnlyVolumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!volume.mounted()) GTEST_SKIP() << volume.reason();
    ::mkdir((volume / "private").c_str(), 0755);
    writeFile(volume / "InDesignCC2014", "old");
    if (!volume.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  }

  scratch::ScratchMount volume{"tmpfs", "size=64k"};
  PosixFileSystem fileSystem;
};

TEST_F(ReadOnlyVolumeTest, NothingCanBeMadeOrRemoved) {
  EXPECT_EQ(fileSystem.unlink(volume / "InDesignCC2014"), -1);
  EXPECT_EQ(fileSystem.symlink("/Applications", volume / "link"), -1);
  EXPECT_FALSE(fileSystem.createDirectoryAtPath(volume / "other", true));
  EXPECT_FALSE(fileSystem.createDirectoryAtPath(volume / "private/tmp", true));
  EXPECT_TRUE(exists(volume / "InDesignCC2014"));
  EXPECT_FALSE(exists(volume / "link"));
}

TEST_F(ReadOnlyVolumeTest, AFolderThereAlreadyStillCounts) {
  EXPECT_TRUE(fileSystem.createDirectoryAtPath(volume / "private", true));
  EXPECT_TRUE(fileSystem.createDirectoryAtPath(volume / "private", false));
}

}  // namespace
}  // namespace platform
