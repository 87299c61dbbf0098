/*
 * Checks that finder info passed through XattrCatalogInfo is stored as raw bytes in one extended
 * attribute, and that failing situations come back as the expected codes. A test makes a URL from
 * a path and a reference from the URL, then hands the reference to the setter or getter. Many
 * tests also read the attribute straight from the file system, so that the class is not judged
 * only by its own reading. The fixture gives each of its tests a temporary folder of its own. The
 * tests at the end mount small volumes or act as another user in a child process, and skip where
 * the machine does not allow that.
 */
#include "platform/linux/xattr_catalog_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/posix_file_system.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/process_run.h"

namespace platform {
namespace {

// Linux lets regular files and directories, but not symbolic links, carry attributes whose names
// start with "user.", and the test of a hidden link below rests on that.
constexpr const char* kAttribute = "user.com.apple.FinderInfo";

using Bytes = std::array<std::uint8_t, 32>;

// Finder info with the invisible bit and other flags set, and recognisable bytes elsewhere.
FSCatalogInfo sampleInfo() {
  FSCatalogInfo info;
  // No two of the 32 bytes are equal once the flags are set, so swapped halves or a shifted byte
  // cannot pass a comparison.
  for (std::size_t i = 0; i < 16; ++i) {
    info.finderInfo[i] = static_cast<std::uint8_t>(0xA0 + i);
    info.extFinderInfo[i] = static_cast<std::uint8_t>(0x10 + i);
  }
  // Bytes 8 and 9 together read 0x4001, high byte first. A writer that used little-endian order
  // would store 01 40 and fail.
  info.finderInfo[8] = 0x40;  // kIsInvisible, big-endian
  info.finderInfo[9] = 0x01;
  return info;
}

// Joins the halves in the attribute's order, finderInfo at offsets 0 to 15 and extFinderInfo from
// 16, so one comparison covers both.
Bytes bytesOf(const FSCatalogInfo& info) {
  Bytes bytes{};
  std::copy(info.finderInfo.begin(), info.finderInfo.end(), bytes.begin());
  std::copy(info.extFinderInfo.begin(), info.extFinderInfo.end(), bytes.begin() + 16);
  return bytes;
}

// The attribute as stored, or an empty string when there is none.
std::string storedAttribute(const std::string& path) {
  // Much larger than the 32 bytes expected, so a value of 40 bytes, say, comes back whole and
  // fails the comparison.
  std::array<char, 256> buffer{};
  // Looks at a link itself, not at its target. A missing item gives -1 just as a missing attribute
  // does, so an empty result says something only about an item known to exist.
  const ssize_t size = ::lgetxattr(path.c_str(), kAttribute, buffer.data(), buffer.size());
  return size < 0 ? std::string() : std::string(buffer.data(), static_cast<std::size_t>(size));
}

// Prepares a destination for getCatalogInfo: a byte the call leaves alone keeps the fill and
// cannot be mistaken for a zero it wrote.
FSCatalogInfo filledWith(std::uint8_t byte) {
  FSCatalogInfo info;
  info.finderInfo.fill(byte);
  info.extFinderInfo.fill(byte);
  return info;
}

class XattrCatalogInfoTest : public ::testing::Test {
 protected:
  // Both items are new, so neither carries the attribute until a test stores one.
  void SetUp() override {
    ::mkdir((root / "private").c_str(), 0755);
    scratch::writeFile(root / "file", "x");
  }

  // A failure at either step gives a default FSRef instead of reading an empty optional. A test
  // that depends on success checks the path, as EachFailureHasItsCode does.
  FSRef refTo(const std::string& path) {
    const auto url = catalog.createWithFileSystemPath(path, true);
    if (!url) return FSRef{};
    return catalog.getFSRef(*url).value_or(FSRef{});
  }

  scratch::TemporaryFolder root;
  XattrCatalogInfo catalog;
};

TEST_F(XattrCatalogInfoTest, WrittenInfoIsTheAttributesThirtyTwoBytesInOrder) {
  for (const char* item : {"private", "file"}) {
    SCOPED_TRACE(item);
    const FSRef ref = refTo(root / item);
    ASSERT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, sampleInfo()), 0);

    const Bytes expected = bytesOf(sampleInfo());
    // Compared with the raw attribute first: a setter and getter that shared the same wrong layout
    // would still pass the round trip below.
    EXPECT_EQ(storedAttribute(root / item), std::string(expected.begin(), expected.end()));
    FSCatalogInfo read = filledWith(0xEE);
    ASSERT_EQ(catalog.getCatalogInfo(ref, kFSCatInfoFinderInfo, read), 0);
    EXPECT_EQ(bytesOf(read), expected);
  }
}

// A reference to an opened folder marks that folder, even once its path leads elsewhere.
TEST_F(XattrCatalogInfoTest, AnOpenedFolderIsWrittenWhereverItsPathLeadsNow) {
  // A probe under another name tells a file system without user attributes from a real failure,
  // and leaves kAttribute unset.
  if (::setxattr((root / "file").c_str(), "user.probe", "1", 1, 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  PosixFileSystem fileSystem;
  // Opened before the rename, because an open folder stays the same folder under its new name,
  // while its old path is about to become a link to another one.
  const std::unique_ptr<OpenFolder> opened = fileSystem.openFolder(root / "private");
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(::rename((root / "private").c_str(), (root / "moved").c_str()), 0);
  ::mkdir((root / "elsewhere").c_str(), 0755);
  ASSERT_EQ(::symlink("elsewhere", (root / "private").c_str()), 0);

  const auto url = catalog.createWithFileSystemPath(root / "private", true);
  ASSERT_TRUE(url);
  // The URL still spells root/private, which now leads to elsewhere. The opened folder passed
  // along has to decide which item is meant.
  const std::optional<FSRef> ref = catalog.getFSRef(*url, *opened);
  ASSERT_TRUE(ref);
  ASSERT_EQ(catalog.setCatalogInfo(*ref, kFSCatInfoFinderInfo, sampleInfo()), 0);
  FSCatalogInfo read = filledWith(0xEE);
  ASSERT_EQ(catalog.getCatalogInfo(*ref, kFSCatInfoFinderInfo, read), 0);

  const Bytes expected = bytesOf(sampleInfo());
  EXPECT_EQ(bytesOf(read), expected);
  // A write that followed the path would have landed in elsewhere, so both folders are looked at.
  EXPECT_EQ(storedAttribute(root / "moved"), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(storedAttribute(root / "elsewhere"), "");
}

TEST_F(XattrCatalogInfoTest, AnItemWithoutTheAttributeHasZeros) {
  FSCatalogInfo info = filledWith(0xEE);
  // A missing attribute counts as success, and the 0xEE fill has to be replaced in all 32 bytes.
  ASSERT_EQ(catalog.getCatalogInfo(refTo(root / "private"), kFSCatInfoFinderInfo, info), 0);
  EXPECT_EQ(bytesOf(info), Bytes{});
}

TEST_F(XattrCatalogInfoTest, AnAttributeWrittenByOthersIsReadAsItStands) {
  Bytes stored{};
  stored[8] = 0x40;
  // The last byte of the second half, which a read that stopped early would lose.
  stored[31] = 0x7F;
  ASSERT_EQ(::setxattr((root / "file").c_str(), kAttribute, stored.data(), stored.size(), 0), 0);

  FSCatalogInfo info;
  ASSERT_EQ(catalog.getCatalogInfo(refTo(root / "file"), kFSCatInfoFinderInfo, info), 0);
  EXPECT_EQ(bytesOf(info), stored);
}

TEST_F(XattrCatalogInfoTest, UrlsAreMadeForAnyUsablePath) {
  // A URL needs no existing item behind it; existence matters once a reference is made, as the
  // next test shows.
  EXPECT_EQ(catalog.createWithFileSystemPath("/no/such/item", false)->path(), "/no/such/item");
  EXPECT_FALSE(catalog.createWithFileSystemPath("", true));
  // The length of 7 keeps the NUL and the "/x" after it in the string. Without it the literal
  // would end at "/tmp", which is a usable path.
  EXPECT_FALSE(catalog.createWithFileSystemPath(std::string("/tmp\0/x", 7), true));
}

TEST_F(XattrCatalogInfoTest, ReferencesAreMadeOnlyForItemsThatExist) {
  EXPECT_EQ(catalog.getFSRef(URL(root / "private"))->path, root / "private");
  EXPECT_FALSE(catalog.getFSRef(URL(root / "missing")));
  // Here the path runs through a regular file, which the system reports as ENOTDIR, not as the
  // ENOENT of a missing name.
  EXPECT_FALSE(catalog.getFSRef(URL(root / "file/below")));
  ::symlink((root / "gone").c_str(), (root / "dangling").c_str());
  // The link itself exists, and that is enough although its target does not.
  EXPECT_TRUE(catalog.getFSRef(URL(root / "dangling")));
}

TEST_F(XattrCatalogInfoTest, HidingALinkNeverMarksTheFolderItNames) {
  ::symlink((root / "private").c_str(), (root / "link").c_str());
  const FSRef ref = refTo(root / "link");

  FSCatalogInfo info = filledWith(0xEE);
  EXPECT_EQ(catalog.getCatalogInfo(ref, kFSCatInfoFinderInfo, info), 0);
  EXPECT_EQ(bytesOf(info), Bytes{});
  // The reference stands for the link, which cannot hold a user attribute, so the write fails.
  // Success here would mean that the link had been followed and the folder marked.
  EXPECT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, sampleInfo()), kWrPermErr);
  EXPECT_EQ(storedAttribute(root / "private"), "");
}

TEST_F(XattrCatalogInfoTest, MasksOtherThanFinderInfoAreRefusedAndTouchNothing) {
  const FSRef ref = refTo(root / "file");
  FSCatalogInfo info;

  // One extra bit spoils the whole request: the finder info is not written either.
  EXPECT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo | 0x1, sampleInfo()), kParamErr);
  EXPECT_EQ(catalog.getCatalogInfo(ref, 0x2, info), kParamErr);
  // An empty mask asks for nothing, so it succeeds without writing. The check below covers both
  // setter calls.
  EXPECT_EQ(catalog.setCatalogInfo(ref, 0, sampleInfo()), 0);
  EXPECT_EQ(storedAttribute(root / "file"), "");
}

// Reading and writing have separate codes because a stored value of the wrong size stops a read
// but not a write that replaces it.
struct ErrorCase {
  const char* name;
  const char* item;  // under the root, referred to before the situation is made
  std::function<void(const scratch::TemporaryFolder&)> situation;
  OSErr onGet;
  OSErr onSet;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; otherwise it would dump
// the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

void storeAttributeOfSize(const std::string& path, std::size_t size) {
  const std::string bytes(size, '\x01');
  ::lsetxattr(path.c_str(), kAttribute, bytes.data(), bytes.size(), 0);
}

// The sizes 16 and 40 lie on either side of the 32 bytes a read needs.
const ErrorCase kErrorCases[] = {
    {"ItemGone", "file", [](const auto& root) { ::unlink((root / "file").c_str()); }, kFnfErr,
     kFnfErr},
    {"FolderOnThePathReplacedByAFile", "private/file",
     [](const auto& root) {
       // Removing the folder takes the item with it, and the file put in its place makes the old
       // path run through something that is not a folder.
       std::filesystem::remove_all(root / "private");
       scratch::writeFile(root / "private", "x");
     },
     kDirNFErr, kDirNFErr},
    {"AttributeTooShort", "file", [](const auto& root) { storeAttributeOfSize(root / "file", 16); },
     kEofErr, 0},
    {"AttributeTooLong", "file", [](const auto& root) { storeAttributeOfSize(root / "file", 40); },
     kEofErr, 0},
};

class XattrErrorTest : public XattrCatalogInfoTest,
                       public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(XattrErrorTest, EachFailureHasItsCode) {
  const ErrorCase& c = GetParam();
  // Made for every case, though only the one that replaces the folder refers to it.
  scratch::writeFile(root / "private/file", "x");
  const FSRef ref = refTo(root / c.item);
  // With an empty path the codes below would say nothing about the situation.
  ASSERT_FALSE(ref.path.empty());
  c.situation(root);

  FSCatalogInfo info;
  // The read has to come first: the write replaces a value of the wrong size, after which a read
  // would find 32 good bytes.
  EXPECT_EQ(catalog.getCatalogInfo(ref, kFSCatInfoFinderInfo, info), c.onGet);
  EXPECT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, sampleInfo()), c.onSet);
}

INSTANTIATE_TEST_SUITE_P(Cases, XattrErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XattrCatalogInfoVolumes, AReadOnlyVolumeIsReadButNotWritten) {
  scratch::ScratchMount volume("tmpfs", "size=64k");
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  XattrCatalogInfo catalog;
  ::mkdir((volume / "private").c_str(), 0755);
  const FSRef ref = *catalog.getFSRef(URL(volume / "private"));
  // Has to happen while the volume is still writable, and leaves the bytes that the read after the
  // remount must find.
  ASSERT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, sampleInfo()), 0);
  if (!volume.remountReadOnly()) GTEST_SKIP() << "cannot remount read-only";

  FSCatalogInfo info;
  EXPECT_EQ(catalog.getCatalogInfo(ref, kFSCatInfoFinderInfo, info), 0);
  EXPECT_EQ(bytesOf(info), bytesOf(sampleInfo()));
  EXPECT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, FSCatalogInfo{}), kVLckdErr);
}

TEST(XattrCatalogInfoVolumes, AVolumeWithoutAttributesReadsZerosAndRefusesWrites) {
  scratch::ScratchMount volume("ramfs", "");
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  XattrCatalogInfo catalog;
  ::mkdir((volume / "private").c_str(), 0755);
  const FSRef ref = *catalog.getFSRef(URL(volume / "private"));

  FSCatalogInfo info = filledWith(0xEE);
  // A volume that cannot hold attributes reads like an item that has none, but a write may not
  // pretend to have kept the bytes.
  EXPECT_EQ(catalog.getCatalogInfo(ref, kFSCatInfoFinderInfo, info), 0);
  EXPECT_EQ(bytesOf(info), Bytes{});
  EXPECT_EQ(catalog.setCatalogInfo(ref, kFSCatInfoFinderInfo, sampleInfo()), kWrgVolTypErr);
}

// Runs operation as the unprivileged user "nobody" in a child process and gives its code.
std::optional<OSErr> asNobody(const std::function<OSErr()>& operation) {
  // The code travels as decimal text on standard output, because an exit status keeps only eight
  // bits and would mangle a negative code.
  const process_run::Result ran = process_run::runInChild(
      [&] {
        // Written past stdio, whose buffer may still hold the test's own output.
        const std::string code = std::to_string(operation());
        if (::write(STDOUT_FILENO, code.data(), code.size()) != static_cast<ssize_t>(code.size())) {
          ::_exit(1);
        }
      },
      process_run::Options().withUser(process_run::kNobody));
  // No value means that the child gave no answer, which callers can tell from an operation that
  // returned 0.
  if (ran.exitCode != 0 || ran.out.empty()) return std::nullopt;
  return static_cast<OSErr>(std::stoi(ran.out));
}

TEST(XattrCatalogInfoPermissions, ItemsTheUserMayNotReadOrWriteHaveTheirCodes) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The folder is opened to other users, so that the modes of the two files decide what nobody may
  // do.
  scratch::TemporaryFolder root;
  ::chmod(root.path().c_str(), 0755);
  scratch::writeFile(root / "unreadable", "x");
  ::chmod((root / "unreadable").c_str(), 0600);
  scratch::writeFile(root / "readable", "x");
  ::chmod((root / "readable").c_str(), 0644);
  XattrCatalogInfo catalog;
  const FSRef unreadable = *catalog.getFSRef(URL(root / "unreadable"));
  const FSRef readable = *catalog.getFSRef(URL(root / "readable"));
  // A folder further up, for instance a private TMPDIR, may still shut nobody out. An empty
  // optional also differs from 0, so a child that could not run leads to the skip too.
  const auto reachable = asNobody([&] { return OSErr(::access(root.path().c_str(), X_OK)); });
  if (reachable != 0) GTEST_SKIP() << "nobody cannot reach " << root.path();

  const auto read = asNobody([&] {
    FSCatalogInfo info;
    return catalog.getCatalogInfo(unreadable, kFSCatInfoFinderInfo, info);
  });
  const auto readOther = asNobody([&] {
    FSCatalogInfo info;
    return catalog.getCatalogInfo(readable, kFSCatInfoFinderInfo, info);
  });
  const auto write = asNobody(
      [&] { return catalog.setCatalogInfo(readable, kFSCatInfoFinderInfo, sampleInfo()); });

  ASSERT_TRUE(read && readOther && write) << "could not run as nobody";
  EXPECT_EQ(*read, kPermErr);
  // Mode 0644 lets others read, and the missing attribute then counts as zeros, not as an error.
  EXPECT_EQ(*readOther, 0);
  EXPECT_EQ(*write, kWrPermErr);
  EXPECT_EQ(storedAttribute(root / "readable"), "");
}

}  // namespace
}  // namespace platform
