/*
 * Runs the POSIX file system against real scratch folders, and against small tmpfs mounts where a
 * full or read-only volume is needed. The usual path is openFolder() for a volume, openFolderIn()
 * for a folder inside it, then replaceWithLink() in the folder that was opened. The tests check
 * that links are not followed on the way, that an opened folder stays the one worked in after
 * renames, and that a failed replacement keeps the old entry and leaves no temporary link. Results
 * are read back through separate helpers that look at the disk directly.
 */
#include "platform/linux/posix_file_system.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/child_process.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/entry_facts.h"

namespace platform {
namespace {

using scratch::exists;
using scratch::writeFile;
using tests::isRealFolder;
using tests::linkTarget;

// lstat reports on a link itself. The mask keeps the sticky, setuid and setgid bits beside the
// permissions; 0 also stands for an entry that cannot be read.
std::uint32_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted for comparison with literal
  // lists.
  std::sort(names.begin(), names.end());
  return names;
}

class PosixFileSystemTest : public ::testing::Test {
 protected:
  std::unique_ptr<OpenFolder> openRoot() { return fileSystem.openFolder(root.path()); }

  scratch::TemporaryFolder root;
  PosixFileSystem fileSystem;
};

TEST_F(PosixFileSystemTest, OpenFolderReachesTheVolumeThroughRealFoldersOnly) {
  std::filesystem::create_directories(root / "folder/inner");
  ::symlink((root / "folder").c_str(), (root / "link").c_str());
  writeFile(root / "file", "x");
  // Doubled slashes, a trailing slash and "." do not change which folder is meant, so these
  // spellings are accepted.
  for (const std::string& path : {root / "folder", root / "folder/inner", root.path() + "//folder/",
                                  root / "./folder", std::string("/")}) {
    SCOPED_TRACE(path);
    EXPECT_NE(fileSystem.openFolder(path), nullptr);
  }
  // Names the same existing folder from the current directory, so a refusal can only be due to the
  // path being relative.
  const std::string relative = std::filesystem::relative(root / "folder").string();
  // Several of these would lead to a real folder if followed, such as link/inner and
  // folder/inner/../inner. The last has a NUL after the root's path; a C call would stop there and
  // open the root instead.
  for (const std::string& path :
       {root / "link", root / "link/inner", root / "folder/inner/../inner", root / "file",
        root / "missing", std::string(), relative, root.path() + std::string("\0", 1) + "x"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(fileSystem.openFolder(path), nullptr);
  }
}

// The folders chosen at given paths, as a host identifies them when the user chooses; this one
// takes the path as it is spelt.
class ChosenAt : public ChosenFolders {
 public:
  // An empty map means no choice was made, which leaves every path open.
  bool choseFolders() const override { return !folders.empty(); }
  std::optional<FolderIdentity> chosenFolderAt(const std::string& path) const override {
    const auto found = folders.find(path);
    if (found == folders.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, FolderIdentity> folders;
};

// Whoever may rename the volume's folder cannot have the hand-off work in another folder put at
// its path, be it a link or a real folder.
TEST_F(PosixFileSystemTest, AChosenFolderOpensOnlyWhileItsPathStillLeadsToIt) {
  std::filesystem::create_directories(root / "Volumes/Data");
  std::filesystem::create_directories(root / "elsewhere");
  ChosenAt chosen;
  // The identity is read from the opened folder itself, so it belongs to the folder and not to the
  // name.
  const std::unique_ptr<PosixFolder> identified = openFolderWithoutLinks(root / "Volumes/Data");
  ASSERT_NE(identified, nullptr);
  chosen.folders[root / "Volumes/Data"] = identified->identity();
  PosixFileSystem guarded(&chosen);
  EXPECT_NE(guarded.openFolder(root / "Volumes/Data"), nullptr);

  // The folder keeps its identity under the new name, while the chosen path now leads through a
  // link to another folder.
  ASSERT_EQ(::rename((root / "Volumes/Data").c_str(), (root / "Volumes/Moved").c_str()), 0);
  ASSERT_EQ(::symlink((root / "elsewhere").c_str(), (root / "Volumes/Data").c_str()), 0);
  EXPECT_EQ(guarded.openFolder(root / "Volumes/Data"), nullptr);
  ASSERT_EQ(::unlink((root / "Volumes/Data").c_str()), 0);
  // A real folder this time, so refusing links is not enough; only the identity differs from the
  // chosen one.
  ASSERT_EQ(::mkdir((root / "Volumes/Data").c_str(), 0755), 0);
  EXPECT_EQ(guarded.openFolder(root / "Volumes/Data"), nullptr);
  // Nor does the hand-off follow the folder to where it went: no one chose that path.
  EXPECT_EQ(guarded.openFolder(root / "Volumes/Moved"), nullptr);

  ASSERT_EQ(::rmdir((root / "Volumes/Data").c_str()), 0);
  // The chosen folder is back at its chosen path, so it opens again; the earlier refusals leave no
  // lasting mark.
  ASSERT_EQ(::rename((root / "Volumes/Moved").c_str(), (root / "Volumes/Data").c_str()), 0);
  EXPECT_NE(guarded.openFolder(root / "Volumes/Data"), nullptr);
}

// Where a folder was chosen, a path at which none was chosen is nobody's word for the volume: it
// opens nothing, rather than a folder no one checked. Where none was chosen, every path opens.
TEST_F(PosixFileSystemTest, WhereAFolderWasChosenAPathNotChosenOpensNothing) {
  std::filesystem::create_directories(root / "Volumes/Data");
  // Differs from the chosen path only in case, and here it is a folder of its own.
  std::filesystem::create_directories(root / "Volumes/DATA");
  ChosenAt chosen;
  PosixFileSystem guarded(&chosen);
  EXPECT_NE(guarded.openFolder(root / "Volumes/DATA"), nullptr) << "nothing chosen yet";
  // Added after guarded was built, so guarded has to ask chosen on each open and not keep an
  // earlier answer.
  chosen.folders[root / "Volumes/Data"] = openFolderWithoutLinks(root / "Volumes/Data")->identity();
  EXPECT_NE(guarded.openFolder(root / "Volumes/Data"), nullptr);
  EXPECT_EQ(guarded.openFolder(root / "Volumes/DATA"), nullptr);
  // The parent of a chosen folder is not chosen along with it.
  EXPECT_EQ(guarded.openFolder(root.path()), nullptr);
}

TEST_F(PosixFileSystemTest, FolderIdentityIsTheFolderAPathLeadsToNow) {
  std::filesystem::create_directories(root / "folder");
  ::symlink("folder", (root / "link").c_str());
  writeFile(root / "file", "x");
  const FolderIdentity folder = openFolderWithoutLinks(root / "folder")->identity();
  // Unlike openFolder, this follows links and "..", since it answers where a path leads and opens
  // nothing for work.
  EXPECT_EQ(fileSystem.folderIdentity(root / "folder"), folder);
  EXPECT_EQ(fileSystem.folderIdentity(root / "link"), folder);
  EXPECT_EQ(fileSystem.folderIdentity(root / "folder/../folder"), folder);
  EXPECT_NE(fileSystem.folderIdentity(root.path()), folder);
  // The last path is the real folder's with a NUL added; cut off there it would give that folder's
  // identity, so it has to be refused whole.
  for (const std::string& path :
       {root / "file", root / "missing", root / "file/x", root / "folder" + std::string("\0", 1)}) {
    EXPECT_EQ(fileSystem.folderIdentity(path), std::nullopt) << path;
  }
}

TEST_F(PosixFileSystemTest, OpenFolderInMakesAMissingFolderWithExactlyItsModeWhateverTheUmask) {
  // The umask can only be read by setting it, so this call saves the old one for the end of the
  // test.
  const mode_t before = ::umask(0);
  for (const std::uint32_t mode : {0755u, 01777u}) {
    // mkdir alone would lose bits to the mask: 0755 under 077 gives 0700, and 01777 under 022
    // gives 01755. The folder has to end up with the full mode all the same.
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
      SCOPED_TRACE(std::to_string(mode) + " under " + std::to_string(mask));
      ::umask(mask);
      // The numbers print in decimal, so 0755 under 022 is made493-18. A name for each pair makes
      // sure that the folder is new each time.
      const std::string name = "made" + std::to_string(mode) + "-" + std::to_string(mask);
      const std::unique_ptr<OpenFolder> parent = openRoot();
      const std::unique_ptr<OpenFolder> folder = fileSystem.openFolderIn(*parent, name, mode);
      ASSERT_NE(folder, nullptr);
      EXPECT_EQ(modeOf(root / name), mode);
      EXPECT_EQ(folder->mode(), mode);
      EXPECT_EQ(folder->owner(), ::geteuid());
    }
  }
  ::umask(before);
}

TEST_F(PosixFileSystemTest, OpenFolderInLeavesAFolderThereAsItIs) {
  ::mkdir((root / "there").c_str(), 0700);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  // Asks for 01777 on a folder that has 0700; the mode counts only for a folder made by the call.
  const std::unique_ptr<OpenFolder> folder = fileSystem.openFolderIn(*parent, "there", 01777);
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(modeOf(root / "there"), 0700u);
  EXPECT_EQ(folder->mode(), 0700u);
}

TEST_F(PosixFileSystemTest, OpenFolderInRefusesLinksAndWhatIsNoFolder) {
  ::mkdir((root / "folder").c_str(), 0755);
  ::symlink((root / "folder").c_str(), (root / "link to folder").c_str());
  ::symlink("nowhere", (root / "dangling").c_str());
  writeFile(root / "file", "x");
  ::mkfifo((root / "fifo").c_str(), 0600);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  // The fifo also guards against a hang: an ordinary blocking open for reading would wait for a
  // writer.
  for (const char* name : {"link to folder", "dangling", "file", "fifo", ".", "..", "a/b", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fileSystem.openFolderIn(*parent, name, 0755), nullptr);
  }
  // The dangling link was neither replaced by a folder nor followed to make one at its target.
  EXPECT_EQ(linkTarget(root / "dangling"), "nowhere");
  EXPECT_FALSE(exists(root / "nowhere"));
}

// The folder opened stays the one worked in, whatever is put at its path afterwards.
TEST_F(PosixFileSystemTest, AnOpenFolderIsNotSwappedByRenamingItsPath) {
  ::mkdir((root / "tmp").c_str(), 0755);
  ::mkdir((root / "elsewhere").c_str(), 0755);
  const std::unique_ptr<OpenFolder> parent = openRoot();
  const std::unique_ptr<OpenFolder> tmp = fileSystem.openFolderIn(*parent, "tmp", 0755);
  ASSERT_NE(tmp, nullptr);
  ASSERT_EQ(::rename((root / "tmp").c_str(), (root / "moved").c_str()), 0);
  ASSERT_EQ(::symlink((root / "elsewhere").c_str(), (root / "tmp").c_str()), 0);
  // tmp was opened before the rename, so the link has to land in moved, although the path tmp now
  // leads to elsewhere.
  EXPECT_EQ(fileSystem.replaceWithLink(*tmp, "/target", "link"), std::nullopt);
  EXPECT_EQ(linkTarget(root / "moved/link"), "/target");
  EXPECT_TRUE(namesIn(root / "elsewhere").empty());
}

TEST_F(PosixFileSystemTest, HoldsNonFolderLooksThroughRealFoldersOnly) {
  std::filesystem::create_directories(root / "a/b/folder");
  writeFile(root / "a/b/file", "x");
  ::symlink("/", (root / "a/b/link").c_str());
  std::filesystem::create_directories(root / "real/b");
  writeFile(root / "real/b/file", "x");
  ::symlink((root / "real").c_str(), (root / "via").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  EXPECT_TRUE(fileSystem.holdsNonFolder(*folder, "a/b/file"));
  // The link points to a folder, yet it counts as a non-folder because the last component is not
  // followed.
  EXPECT_TRUE(fileSystem.holdsNonFolder(*folder, "a/b/link"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/b/folder"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/b/missing"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "missing/b/file"));
  // real/b/file exists, so the answer is false only because via is a link; in the same way, the
  // next path is refused for its "..".
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "via/b/file"));
  EXPECT_FALSE(fileSystem.holdsNonFolder(*folder, "a/../a/b/file"));
}

TEST_F(PosixFileSystemTest, ReplaceWithLinkPutsTheLinkInPlaceOfAFileALinkOrNothing) {
  writeFile(root / "file", "old");
  ::symlink("/old", (root / "link").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  for (const char* name : {"file", "link", "new"}) {
    SCOPED_TRACE(name);
    // An empty result means success, otherwise a LinkFault tells which step failed. The target
    // need not exist.
    EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/does/not/exist", name), std::nullopt);
    EXPECT_EQ(linkTarget(root / name), "/does/not/exist");
  }
  // No temporary name is left beside the links.
  EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{"file", "link", "new"}));
}

TEST_F(PosixFileSystemTest, ReplaceWithLinkLeavesAFolderAndLeavesNothingBehind) {
  ::mkdir((root / "folder").c_str(), 0755);
  writeFile(root / "folder/inside", "keep");
  const std::unique_ptr<OpenFolder> folder = openRoot();
  // The new link could be made here but not put over a folder, hence a different fault from the
  // two cases below.
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/target", "folder"), LinkFault::kEntryNotReplaced);
  EXPECT_TRUE(isRealFolder(root / "folder"));
  EXPECT_EQ(scratch::readFile(root / "folder/inside"), "keep");
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"folder"});
  // The length keeps the NUL inside the target; as a C string it would become a link to "/a".
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, std::string("/a\0b", 4), "x"),
            LinkFault::kLinkNotMade);
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/a", "sub/x"), LinkFault::kLinkNotMade);
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"folder"});
}

// A target longer than any path cannot be linked to; the old link stays, and nothing is left.
TEST_F(PosixFileSystemTest, ALinkThatCannotBeMadeKeepsTheOldOne) {
  ::symlink("/old", (root / "link").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  // The slash and PATH_MAX letters make the target one character longer than PATH_MAX.
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/" + std::string(PATH_MAX, 'n'), "link"),
            LinkFault::kLinkNotMade);
  // The caller can read errno for the cause, so any tidying up after the failure must not
  // overwrite it. Nothing that may set errno belongs between the call and this check.
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(linkTarget(root / "link"), "/old");
  EXPECT_EQ(namesIn(root.path()), std::vector<std::string>{"link"});
}

TEST(TemporaryLinkNames, AreTheLinksNameAfterADotAndTwelveHexDigits) {
  struct Case {
    const char* name;
    bool temporary;
  };
  // Each false row breaks one rule: 11 or 13 digits, capitals, a letter beyond f, a missing dot or
  // a hyphen in its place, or a name that is shorter or longer than link. The last two lack the
  // pattern altogether.
  const std::vector<Case> cases = {
      {".link.0123456789ab", true},
      {".link.000000000000", true},
      {".link.0123456789a", false},
      {".link.0123456789abc", false},
      {".link.0123456789AB", false},
      {".link.01234567890g", false},
      {"link.0123456789ab", false},
      {".link-0123456789ab", false},
      {".lin.0123456789ab", false},
      {".linkx.0123456789ab", false},
      {"link", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PosixFileSystem::isTemporaryName(c.name, "link"), c.temporary) << c.name;
  }
}

// A hand-off killed between making its link and renaming it leaves the link under its temporary
// name; the next one removes that, and nothing else.
TEST_F(PosixFileSystemTest, ReplaceWithLinkRemovesTheRunningUsersLeftOverTemporaryLinks) {
  ::symlink("/killed", (root / ".link.0123456789ab").c_str());
  ::symlink("/killed too", (root / ".link.fedcba987654").c_str());
  writeFile(root / ".link.aaaaaaaaaaaa", "a file of that name");
  ::mkdir((root / ".link.bbbbbbbbbbbb").c_str(), 0755);
  ::symlink("/other", (root / ".other.0123456789ab").c_str());
  ::symlink("/other", (root / ".link.0123").c_str());
  const std::unique_ptr<OpenFolder> folder = openRoot();
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/new", "link"), std::nullopt);
  EXPECT_EQ(linkTarget(root / "link"), "/new");
  // The file and the folder stay although their names match, because only links are removed.
  // .other belongs to a different link, and .link.0123 has too few digits.
  EXPECT_EQ(namesIn(root.path()),
            (std::vector<std::string>{".link.0123", ".link.aaaaaaaaaaaa", ".link.bbbbbbbbbbbb",
                                      ".other.0123456789ab", "link"}));
}

TEST_F(PosixFileSystemTest, ReplaceWithLinkLeavesAnotherUsersTemporaryLinks) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user's needs root to make";
  ::symlink("/theirs", (root / ".link.0123456789ab").c_str());
  // lchown changes the link itself; chown would follow it to /theirs.
  ASSERT_EQ(::lchown((root / ".link.0123456789ab").c_str(), 65534, 65534), 0);
  const std::unique_ptr<OpenFolder> folder = openRoot();
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/new", "link"), std::nullopt);
  EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{".link.0123456789ab", "link"}));
}

// The same owner rule without root: a hand-off acting for another user takes the links this
// process made for another user's, and leaves them.
TEST_F(PosixFileSystemTest, ReplaceWithLinkActingForAnotherUserLeavesThisUsersTemporaryLinks) {
  ::symlink("/mine", (root / ".link.0123456789ab").c_str());
  // Picks an id that differs from this process's own, whoever runs the test.
  const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
  // The null pointer means that no chosen folders restrict the paths; the second argument is the
  // user whose leftovers may be removed.
  PosixFileSystem forOther(nullptr, other);
  EXPECT_EQ(forOther.runningUser(), other);
  const std::unique_ptr<OpenFolder> folder = forOther.openFolder(root.path());
  EXPECT_EQ(forOther.replaceWithLink(*folder, "/new", "link"), std::nullopt);
  EXPECT_EQ(namesIn(root.path()), (std::vector<std::string>{".link.0123456789ab", "link"}));
  EXPECT_EQ(linkTarget(root / ".link.0123456789ab"), "/mine");
}

// A folder its user may enter and write but not list, as a 1733 private/tmp is for everyone but
// its owner: the link is made all the same.
TEST(PosixFileSystemSearchOnly, AFolderThatMayNotBeListedTakesTheLink) {
  // The child works in a folder of its own, whoever may write in TMPDIR.
  const scratch::TemporaryFolder home;
  // The child gives up root rights before it makes its own folder in here, so root hands this one
  // over first.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(home.path().c_str(), 65534, 65534), 0);
  }
  const std::string temporary = home.path();
  // The changed TMPDIR and the dropped rights stay in the child. It returns its findings as text
  // for the parent to compare; setting skipReason makes the parent skip instead.
  const testing::ChildOutcome outcome = testing::runInChild([&temporary](std::string& skipReason) {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    if (!testing::dropRootRights(skipReason)) return std::string();
    scratch::TemporaryFolder root;
    ::mkdir((root / "tmp").c_str(), 0700);
    ::symlink("/old", (root / "tmp/link").c_str());
    // chmod is not subject to the umask, so the mode is exactly 01333: enter and write, but no
    // reading. It goes back to 0700 at the end, so that the folder can be listed again.
    if (::chmod((root / "tmp").c_str(), 01333) != 0) return std::string("chmod failed");
    // Probes the condition the test depends on; if listing works anyway, the result would say
    // nothing about a folder that may not be listed.
    if (DIR* listing = ::opendir((root / "tmp").c_str())) {
      ::closedir(listing);
      skipReason = "this user may list a folder without read permission";
      return std::string();
    }
    PosixFileSystem fileSystem;
    const std::unique_ptr<OpenFolder> parent = fileSystem.openFolder(root.path());
    const std::unique_ptr<OpenFolder> tmp =
        parent ? fileSystem.openFolderIn(*parent, "tmp", 01777) : nullptr;
    if (!tmp) return std::string("the folder did not open");
    std::string findings = "mode " + std::to_string(tmp->mode());
    // Looking up a known name needs only the right to enter the folder, so this has to work
    // without listing.
    findings += fileSystem.holdsNonFolder(*parent, "tmp/link") ? ", earlier link" : ", no link";
    findings += fileSystem.replaceWithLink(*tmp, "/new", "link") ? ", not replaced" : ", replaced";
    findings += ", now " + linkTarget(root / "tmp/link").value_or("nothing");
    ::chmod((root / "tmp").c_str(), 0700);
    return findings;
  });
  if (outcome.kind == testing::ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  ASSERT_EQ(outcome.kind, testing::ChildOutcome::Kind::kRan) << outcome.text;
  // The mode prints in decimal, 731 for 01333. It also shows that the 01777 asked for did not
  // change the existing folder.
  EXPECT_EQ(outcome.text, "mode " + std::to_string(01333) + ", earlier link, replaced, now /new");
}

// A full volume cannot take the new link; the old one stays.
TEST(PosixFileSystemFull, ALinkThatDoesNotFitKeepsTheOldOne) {
  // At 64k the volume fills after at most sixteen blocks of 4096 bytes.
  scratch::ScratchMount volume("tmpfs", "size=64k");
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  ASSERT_EQ(::symlink("/old", (volume / "link").c_str()), 0);
  {
    // The inner scope closes the file, and so writes out what is still buffered, before the link
    // is tried.
    std::ofstream fill(volume / "data", std::ios::binary);
    const std::string block(4096, 'x');
    // Ends at the first write that fails, which is the sign that the volume is full.
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  PosixFileSystem fileSystem;
  const std::unique_ptr<OpenFolder> folder = fileSystem.openFolder(volume.path());
  // Long enough to need a block of its own.
  EXPECT_EQ(fileSystem.replaceWithLink(*folder, "/" + std::string(300, 'n'), "link"),
            LinkFault::kLinkNotMade);
  EXPECT_EQ(linkTarget(volume / "link"), "/old");
  // data and link alone remain, so the failed attempt left no temporary name.
  EXPECT_EQ(namesIn(volume.path()), (std::vector<std::string>{"data", "link"}));
}

class ReadOnlyVolumeTest : public ::testing::Test {
 protected:
  // The folder and link have to be made before the remount, as nothing can be added afterwards. A
  // skip in SetUp also keeps the test body from running.
  void SetUp() override {
    if (!volume.mounted()) GTEST_SKIP() << volume.reason();
    ::mkdir((volume / "there").c_str(), 0755);
    ::symlink("/old", (volume / "there/link").c_str());
    if (!volume.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only";
  }
  scratch::ScratchMount volume{"tmpfs", "size=1m"};
  PosixFileSystem fileSystem;
};

TEST_F(ReadOnlyVolumeTest, NothingCanBeMadeButWhatIsThereOpens) {
  const std::unique_ptr<OpenFolder> root = fileSystem.openFolder(volume.path());
  EXPECT_EQ(fileSystem.openFolderIn(*root, "new", 0755), nullptr);
  // Opening an existing folder must not depend on being able to change it, or this would fail like
  // the call above.
  const std::unique_ptr<OpenFolder> there = fileSystem.openFolderIn(*root, "there", 0755);
  ASSERT_NE(there, nullptr);
  // The fault is in making the new link, so the step that would replace the old one is not
  // reached.
  EXPECT_EQ(fileSystem.replaceWithLink(*there, "/new", "link"), LinkFault::kLinkNotMade);
  EXPECT_EQ(linkTarget(volume / "there/link"), "/old");
}

}  // namespace
}  // namespace platform
