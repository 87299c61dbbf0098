// Leaving the pane on real volumes, with our file system and Finder information: each call of the
// hand-off failing in turn, and volumes that are read-only, full, without extended attributes or in
// the way. Every case gives its log lines, its alert and its result, and a walk of the volume
// before and after shows that nothing changed but what a forward exit may change.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/posix_file_system.h"
#include "platform/linux/xattr_catalog_info.h"
#include "tests/pane/doubles/faulty_platform.h"
#include "tests/pane/doubles/pane_fixture.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/entry_facts.h"
#include "tests/support/target.h"
#include "tests/support/volume_walk.h"

namespace {

namespace profile = tests::profile;

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using namespace pane_doubles;

constexpr const char* kFinderInfo = "user.com.apple.FinderInfo";
const std::string kLink = "private/tmp/" + profile::className();
const std::string kInstallation = "Applications/" + profile::folderName();

// The Finder flags word of the item at path, or none when it has no Finder information.
std::optional<std::uint16_t> finderFlags(const std::string& path) {
  std::array<std::uint8_t, 32> bytes{};
  if (::lgetxattr(path.c_str(), kFinderInfo, bytes.data(), bytes.size()) != 32) return std::nullopt;
  return static_cast<std::uint16_t>(bytes[8] << 8 | bytes[9]);
}

// Hiding sets the invisible bit and nothing else; an exit that does not hide leaves the flags be.
void expectInvisibleBitOnly(const std::string& privateFolder,
                            const std::optional<std::uint16_t>& flagsBefore, bool hidden) {
  const std::optional<std::uint16_t> expected =
      hidden ? std::optional<std::uint16_t>(flagsBefore.value_or(0) | platform::kIsInvisible)
             : flagsBefore;
  EXPECT_EQ(finderFlags(privateFolder), expected);
}

bool keepsUserAttributes(const std::string& folder) {
  const std::string probe = folder + "/.attribute-probe";
  scratch::writeFile(probe, "");
  const bool kept = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0;
  ::unlink(probe.c_str());
  return kept;
}

// What a forward exit may change on its volume: the entry at the link path; the private and
// temporary folders, when it makes them; and the private folder's Finder information, in which
// only the invisible bit of the flags word may differ (an item without it counts as 32 zero bytes).
// Everything else, folder times aside, must be as it was. Gives one line per other change.
std::vector<std::string> unexpectedChanges(const volume_walk::Walk& before,
                                           const volume_walk::Walk& after) {
  std::vector<std::string> unexpected;
  for (const std::string& path : volume_walk::changedPaths(before, after)) {
    if (path == kLink) continue;
    const auto was = before.find(path);
    const auto is = after.find(path);
    const bool made = was == before.end() && is != after.end() && is->second.kind == 'd';
    if ((path == "private" || path == "private/tmp") && made) {
      const bool plain = is->second.attributes.empty() ||
                         (path == "private" && is->second.attributes.size() == 1 &&
                          is->second.attributes.contains(kFinderInfo));
      if (plain) continue;
    }
    if (path == "private" && was != before.end() && is != after.end()) {
      volume_walk::Entry then = was->second;
      volume_walk::Entry now = is->second;
      std::string& oldInfo = then.attributes[kFinderInfo];
      std::string& newInfo = now.attributes[kFinderInfo];
      if (oldInfo.empty()) oldInfo.assign(32, '\0');
      if (oldInfo.size() == 32 && newInfo.size() == 32) {
        oldInfo[8] = static_cast<char>(oldInfo[8] & ~0x40);
        newInfo[8] = static_cast<char>(newInfo[8] & ~0x40);
        if (then == now) continue;
      }
    }
    unexpected.push_back(path);
  }
  return unexpected;
}

// The pane with doubles for the host and its controls, and our own file system and Finder
// information underneath, each call of which a test may make fail.
class RealVolumePane {
 public:
  RealVolumePane() {
    pane = std::make_unique<InspectablePane>(
        platform::PaneServices{section, center, queries, reader, alerts, openPanels, fileSystem,
                               catalog, log},
        std::make_unique<FakePaneBundle>(journal, paneTexts()));
    pane->connectOutlet("uiCSInstallations", combo);
    pane->connectOutlet("uiBrowseBtn", button);
    pane->connectOutlet("mPathOfSelectedApp", cell);
  }

  // A discovery pass on volume that finds one supported application, in installationFolder.
  void discover(const std::string& volume, const std::string& installationFolder) {
    const std::string application = installationFolder + "/InDesign.app";
    reader.add(pane_doubles::application(application));
    queries.find({application});
    section.state.volume = volume;
    pane->didEnterPane(0);
    queries.finishGathering();
  }

  Journal journal;
  FakeInstallerSection section{journal};
  FakeNotificationCenter center{journal};
  FakeMetadataQueries queries{journal, center};
  FakeBundleReader reader{journal};
  FakeAlertPanel alerts{journal};
  FakeOpenPanels openPanels{journal};
  platform::PosixFileSystem posix;
  platform::XattrCatalogInfo xattrs;
  FaultyFileSystem fileSystem{posix};
  FaultyCatalogInfo catalog{xattrs};
  FakeSystemLog log{journal};
  FakeComboBox combo{journal};
  FakeButton button{journal};
  FakeTextFieldCell cell{journal};
  std::unique_ptr<InspectablePane> pane;
};

// A volume's contents before the exit: an installation with a file in it, and, after an earlier
// run, the private folders with Finder flags of their own, an old link and a file beside it.
void fillVolume(const std::string& volume, bool earlierRun) {
  ASSERT_TRUE(std::filesystem::create_directories(volume + "/" + kInstallation));
  scratch::writeFile(volume + "/" + kInstallation + "/Plug-Ins.txt", "keep");
  scratch::writeFile(volume + "/notes.txt", "keep too");
  if (!earlierRun) return;
  ASSERT_TRUE(std::filesystem::create_directories(volume + "/private/tmp"));
  std::array<std::uint8_t, 32> info{};
  for (std::size_t i = 0; i < info.size(); ++i) info[i] = static_cast<std::uint8_t>(0x21 + i);
  info[8] = 0x01;  // a flag other than the invisible bit
  info[9] = 0x00;
  ASSERT_EQ(::setxattr((volume + "/private").c_str(), kFinderInfo, info.data(), info.size(), 0), 0);
  ASSERT_EQ(::symlink("/Old/Folder", (volume + "/" + kLink).c_str()), 0);
  scratch::writeFile(volume + "/private/tmp/other", "someone else's");
}

std::vector<std::string> withPrivateFolder(std::vector<std::string> lines,
                                           const std::string& privateFolder) {
  for (std::string& line : lines) {
    const std::size_t at = line.find("{private}");
    if (at != std::string::npos) line.replace(at, 9, privateFolder);
  }
  return lines;
}

struct InjectedCase {
  const char* name;
  HandOffCall failing;
  bool earlierRun;
  std::vector<std::string> lines;  // "{private}" stands for the private folder's path
  bool result;
  bool linked;  // the link names the new choice; else the old link, or none, is there
  bool hidden;
};

const std::string kUnlink = "unlink zaRivudu failed";
const std::string kSymlink = "symlink zaRivudu failed";

const std::vector<InjectedCase> kInjectedCases = {
    // A volume the pane has never written to: there is no link to replace.
    {"Fresh_Nothing", HandOffCall::none, false, {kUnlink}, true, true, true},
    {"Fresh_OpenVolume", HandOffCall::openVolume, false, {kUnlink, kSymlink}, false, false, false},
    {"Fresh_FindOldLink", HandOffCall::findOldLink, false, {kUnlink}, true, true, true},
    {"Fresh_PrivateFolder",
     HandOffCall::openPrivateFolder,
     false,
     {kUnlink, kSymlink},
     false,
     false,
     false},
    // The private folder is made and hidden before the temporary folder is tried.
    {"Fresh_TemporaryFolder",
     HandOffCall::openTemporaryFolder,
     false,
     {kUnlink, kSymlink},
     false,
     false,
     true},
    {"Fresh_URL",
     HandOffCall::createURL,
     false,
     {kUnlink, "Error creating CFURL for {private}."},
     true,
     true,
     false},
    {"Fresh_FSRef",
     HandOffCall::getFSRef,
     false,
     {kUnlink, "Error creating FSRef for {private}."},
     true,
     true,
     false},
    {"Fresh_GetCatalogInfo",
     HandOffCall::getCatalogInfo,
     false,
     {kUnlink, "Error getting catalog info for {private}. The error returned was: -36"},
     true,
     true,
     false},
    {"Fresh_SetCatalogInfo",
     HandOffCall::setCatalogInfo,
     false,
     {kUnlink, "Error setting visibility bit for {private}. The error returned was: -36"},
     true,
     true,
     false},
    {"Fresh_ReplaceLink", HandOffCall::replaceLink, false, {kUnlink, kSymlink}, false, false, true},

    {"EarlierRun_Nothing", HandOffCall::none, true, {}, true, true, true},
    // In each refusal the old link stays.
    {"EarlierRun_OpenVolume",
     HandOffCall::openVolume,
     true,
     {kUnlink, kSymlink},
     false,
     false,
     false},
    // Only the line is wrong: the link is replaced all the same.
    {"EarlierRun_FindOldLink", HandOffCall::findOldLink, true, {kUnlink}, true, true, true},
    {"EarlierRun_PrivateFolder",
     HandOffCall::openPrivateFolder,
     true,
     {kSymlink},
     false,
     false,
     false},
    {"EarlierRun_TemporaryFolder",
     HandOffCall::openTemporaryFolder,
     true,
     {kSymlink},
     false,
     false,
     true},
    {"EarlierRun_URL",
     HandOffCall::createURL,
     true,
     {"Error creating CFURL for {private}."},
     true,
     true,
     false},
    {"EarlierRun_FSRef",
     HandOffCall::getFSRef,
     true,
     {"Error creating FSRef for {private}."},
     true,
     true,
     false},
    {"EarlierRun_GetCatalogInfo",
     HandOffCall::getCatalogInfo,
     true,
     {"Error getting catalog info for {private}. The error returned was: -36"},
     true,
     true,
     false},
    {"EarlierRun_SetCatalogInfo",
     HandOffCall::setCatalogInfo,
     true,
     {"Error setting visibility bit for {private}. The error returned was: -36"},
     true,
     true,
     false},
    {"EarlierRun_ReplaceLink", HandOffCall::replaceLink, true, {kSymlink}, false, false, true},
};

void PrintTo(const InjectedCase& c, std::ostream* out) { *out << c.name; }

class InjectedFaultTest : public ::testing::TestWithParam<InjectedCase> {};

TEST_P(InjectedFaultTest, EachFailingCallGivesItsOutcomeAndChangesOnlyTheLink) {
  const InjectedCase& c = GetParam();
  scratch::TemporaryFolder volume;
  if (!keepsUserAttributes(volume.path())) {
    GTEST_SKIP() << volume.path() << " is on a file system without user extended attributes";
  }
  fillVolume(volume.path(), c.earlierRun);
  const std::string privateFolder = volume / "private";
  const std::optional<std::uint16_t> flagsBefore = finderFlags(privateFolder);
  const volume_walk::Walk before = volume_walk::walk(volume.path());

  RealVolumePane p;
  p.discover(volume.path(), volume / kInstallation);
  p.fileSystem.failing = c.failing;
  p.catalog.failing = c.failing;
  p.catalog.errorCode = -36;

  EXPECT_EQ(p.pane->shouldExitPane(0), c.result);
  EXPECT_THAT(p.log.lines, ElementsAreArray(withPrivateFolder(c.lines, privateFolder)));
  EXPECT_THAT(p.alerts.shown, c.result ? std::vector<Alert>{} : std::vector<Alert>{kLinkFailed});
  const std::optional<std::string> target = tests::linkTarget(volume / kLink);
  if (c.linked) {
    EXPECT_EQ(target, volume / kInstallation);
  } else if (c.earlierRun) {
    EXPECT_EQ(target, "/Old/Folder");
  } else {
    EXPECT_FALSE(scratch::exists(volume / kLink));
  }
  expectInvisibleBitOnly(privateFolder, flagsBefore, c.hidden);
  EXPECT_THAT(unexpectedChanges(before, volume_walk::walk(volume.path())), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Calls, InjectedFaultTest, ::testing::ValuesIn(kInjectedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder mounted read-only over itself, for root too; unmounted at the end.
class ReadOnlyBind {
 public:
  explicit ReadOnlyBind(const std::string& folder) : folder_(folder) {
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      reason_ = std::string("cannot bind-mount: ") + std::strerror(errno);
      return;
    }
    bound_ = true;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      reason_ = std::string("cannot make the bind mount read-only: ") + std::strerror(errno);
    }
  }
  ~ReadOnlyBind() {
    if (bound_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

  // Empty when the folder is read-only now.
  const std::string& reason() const { return reason_; }

 private:
  std::string folder_;
  bool bound_ = false;
  std::string reason_;
};

// Fills the volume until it has no room left: of data, or of items.
void fillUp(const std::string& volume, bool items) {
  if (items) {
    for (int i = 0;; ++i) {
      const int fd =
          ::open((volume + "/item" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0) break;
      ::close(fd);
    }
    return;
  }
  const int fd = ::open((volume + "/data").c_str(), O_CREAT | O_WRONLY, 0644);
  const std::string block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

struct VolumeCase {
  const char* name;
  const char* type;  // of the scratch file system
  const char* options;
  bool earlierRun;
  std::function<std::string(scratch::ScratchMount&)> spoil;  // a reason to skip, or empty
  std::string installationFolder;                            // relative to the volume
  std::vector<std::string> lines;
  bool result;
  bool linked;
  bool hidden;
};

void PrintTo(const VolumeCase& c, std::ostream* out) { *out << c.name; }

// Deep enough that the link's target needs a block of its own on tmpfs.
const std::string kLongFolder = std::string(kInstallation) + "/" + std::string(200, 'd');

const std::vector<VolumeCase> kVolumeCases = {
    {"ReadOnlyAfterAnEarlierRun",
     "tmpfs",
     "size=1m",
     true,
     [](scratch::ScratchMount& v) { return v.remountReadOnly() ? "" : "cannot remount read-only"; },
     kInstallation,
     {"Error setting visibility bit for {private}. The error returned was: -46", kSymlink},
     false,
     false,
     false},
    {"ReadOnlyAndFresh",
     "tmpfs",
     "size=1m",
     false,
     [](scratch::ScratchMount& v) { return v.remountReadOnly() ? "" : "cannot remount read-only"; },
     kInstallation,
     {kUnlink, kSymlink},
     false,
     false,
     false},
    // The private folder can be hidden, but the old link cannot be replaced.
    {"ReadOnlyTemporaryFolder",
     "tmpfs",
     "size=1m",
     true,
     [](scratch::ScratchMount&) { return ""; },
     kInstallation,
     {kSymlink},
     false,
     false,
     true},
    // No item can be made: neither the link nor the attribute that hides the private folder,
    // since tmpfs counts attributes against the same room.
    {"NoItemLeft",
     "tmpfs",
     "size=1m,nr_inodes=64",
     false,
     [](scratch::ScratchMount& v) {
       ::mkdir((v / "private").c_str(), 0755);
       ::mkdir((v / "private/tmp").c_str(), 01777);
       fillUp(v.path(), true);
       return "";
     },
     kInstallation,
     {kUnlink, "Error setting visibility bit for {private}. The error returned was: -34", kSymlink},
     false,
     false,
     false},
    // Folders and attribute fit, but a long link target needs a block that is not there.
    {"NoBlockLeft",
     "tmpfs",
     "size=64k",
     false,
     [](scratch::ScratchMount& v) {
       fillUp(v.path(), false);
       return "";
     },
     kLongFolder,
     {kUnlink, kSymlink},
     false,
     false,
     true},
    // The new link does not fit; the old one stays.
    {"NoBlockLeftAfterAnEarlierRun",
     "tmpfs",
     "size=64k",
     true,
     [](scratch::ScratchMount& v) {
       fillUp(v.path(), false);
       return "";
     },
     kLongFolder,
     {kSymlink},
     false,
     false,
     true},
    {"WithoutExtendedAttributes",
     "ramfs",
     "",
     false,
     [](scratch::ScratchMount&) { return ""; },
     kInstallation,
     {kUnlink, "Error setting visibility bit for {private}. The error returned was: -123"},
     true,
     true,
     false},
};

class VolumeFaultTest : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(VolumeFaultTest, TheVolumesRefusalGivesItsOutcomeAndChangesOnlyTheLink) {
  const VolumeCase& c = GetParam();
  scratch::ScratchMount volume(c.type, c.options);
  if (!volume.mounted()) GTEST_SKIP() << volume.reason();
  fillVolume(volume.path(), c.earlierRun);
  std::unique_ptr<ReadOnlyBind> bind;
  if (std::string(c.name) == "ReadOnlyTemporaryFolder") {
    bind = std::make_unique<ReadOnlyBind>(volume / "private/tmp");
    if (!bind->reason().empty()) GTEST_SKIP() << bind->reason();
  }
  const bool attributes = keepsUserAttributes(volume.path());
  if (const std::string reason = c.spoil(volume); !reason.empty()) GTEST_SKIP() << reason;
  if (!attributes && std::string(c.type) == "tmpfs") {
    GTEST_SKIP() << "tmpfs keeps no user extended attributes on this kernel";
  }
  const std::string privateFolder = volume / "private";
  const std::optional<std::uint16_t> flagsBefore = finderFlags(privateFolder);
  const std::optional<std::string> targetBefore = tests::linkTarget(volume / kLink);
  const volume_walk::Walk before = volume_walk::walk(volume.path());

  RealVolumePane p;
  p.discover(volume.path(), volume / c.installationFolder);

  EXPECT_EQ(p.pane->shouldExitPane(0), c.result);
  EXPECT_THAT(p.log.lines, ElementsAreArray(withPrivateFolder(c.lines, privateFolder)));
  EXPECT_THAT(p.alerts.shown, c.result ? std::vector<Alert>{} : std::vector<Alert>{kLinkFailed});
  EXPECT_EQ(tests::linkTarget(volume / kLink),
            c.linked ? std::optional<std::string>(volume / c.installationFolder) : targetBefore);
  expectInvisibleBitOnly(privateFolder, flagsBefore, c.hidden);
  EXPECT_THAT(unexpectedChanges(before, volume_walk::walk(volume.path())), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Volumes, VolumeFaultTest, ::testing::ValuesIn(kVolumeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What stands in the way on an ordinary volume: the folders and the link are refused for real, and
// what was there stays as it was, except an ordinary file at the link path, which is replaced.
TEST(HandOffObstacles, WhatStandsInTheWayGivesItsOutcome) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> place;
    std::vector<std::string> lines;
    bool result;
    bool hidden;
  };
  const std::vector<Case> cases = {
      {"a folder at the link path",
       [](const std::string& v) {
         std::filesystem::create_directories(v + "/" + kLink);
         scratch::writeFile(v + "/" + kLink + "/inside", "keep");
       },
       {kUnlink, kSymlink},
       false,
       true},
      {"a file at the link path",
       [](const std::string& v) {
         std::filesystem::create_directories(v + "/private/tmp");
         scratch::writeFile(v + "/" + kLink, "old");
       },
       {},
       true,
       true},
      {"a file where the temporary folder goes",
       [](const std::string& v) {
         std::filesystem::create_directories(v + "/private");
         scratch::writeFile(v + "/private/tmp", "keep");
       },
       {kUnlink, kSymlink},
       false,
       true},
      {"a link to a folder of the volume where the temporary folder goes",
       [](const std::string& v) {
         std::filesystem::create_directories(v + "/private");
         std::filesystem::create_directories(v + "/other");
         ::symlink("../other", (v + "/private/tmp").c_str());
       },
       {kUnlink, kSymlink},
       false,
       true},
      {"a link to a folder of the volume where the private folder goes",
       [](const std::string& v) {
         std::filesystem::create_directories(v + "/other/tmp");
         ::symlink("other", (v + "/private").c_str());
       },
       {kUnlink, kSymlink},
       false,
       false},
      {"a file where the private folder goes",
       [](const std::string& v) { scratch::writeFile(v + "/private", "keep"); },
       {kUnlink, kSymlink},
       false,
       false},
      {"a dangling link where the private folder goes",
       [](const std::string& v) { ::symlink("nowhere", (v + "/private").c_str()); },
       {kUnlink, kSymlink},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch::TemporaryFolder volume;
    if (!keepsUserAttributes(volume.path())) GTEST_SKIP() << "no user extended attributes here";
    fillVolume(volume.path(), false);
    c.place(volume.path());
    const volume_walk::Walk before = volume_walk::walk(volume.path());

    RealVolumePane p;
    p.discover(volume.path(), volume / kInstallation);

    EXPECT_EQ(p.pane->shouldExitPane(0), c.result);
    EXPECT_THAT(p.log.lines, ElementsAreArray(c.lines));
    EXPECT_THAT(p.alerts.shown, c.result ? std::vector<Alert>{} : std::vector<Alert>{kLinkFailed});
    EXPECT_EQ(finderFlags(volume / "private").value_or(0) == platform::kIsInvisible, c.hidden);
    const volume_walk::Walk after = volume_walk::walk(volume.path());
    EXPECT_THAT(unexpectedChanges(before, after), IsEmpty());
    if (c.result) {
      EXPECT_EQ(tests::linkTarget(volume / kLink), volume / kInstallation);
    } else {
      // The link path is the one entry the walk lets change: here it must not have.
      const auto entryAt = [](const volume_walk::Walk& walk) {
        const auto found = walk.find(kLink);
        return found == walk.end() ? std::nullopt : std::optional(found->second);
      };
      EXPECT_TRUE(entryAt(before) == entryAt(after));
    }
  }
}

// A hand-off killed before it renamed its link into place leaves that link under its temporary
// name; the next hand-off takes it away, and no other entry of the folder.
TEST(HandOffLeftOvers, TheNextHandOffRemovesATemporaryLinkAKilledOneLeft) {
  scratch::TemporaryFolder volume;
  fillVolume(volume.path(), true);
  const std::string left = volume / ("private/tmp/." + profile::className() + ".0123456789ab");
  ASSERT_EQ(::symlink("/Killed/Choice", left.c_str()), 0);
  scratch::writeFile(volume / ("private/tmp/." + profile::className() + ".aaaaaaaaaaaa"),
                     "not a link");

  RealVolumePane p;
  p.discover(volume.path(), volume / kInstallation);
  EXPECT_TRUE(p.pane->shouldExitPane(0));
  EXPECT_EQ(tests::linkTarget(volume / kLink), volume / kInstallation);
  EXPECT_FALSE(tests::linkTarget(left));
  EXPECT_EQ(scratch::readFile(volume / ("private/tmp/." + profile::className() + ".aaaaaaaaaaaa")),
            "not a link");
  EXPECT_EQ(scratch::readFile(volume / "private/tmp/other"), "someone else's");
}

// The walk's judgement is only worth what it can see: each change a forward exit must not make is
// reported, and the ones it may make are not.
TEST(HandOffWalk, ReportsEveryChangeButTheAllowedOnes) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    std::vector<std::string> reported;
  };
  const std::vector<Case> cases = {
      {"contents",
       [](const std::string& v) { scratch::writeFile(v + "/notes.txt", "changed"); },
       {"notes.txt"}},
      {"permissions",
       [](const std::string& v) { ::chmod((v + "/notes.txt").c_str(), 0600); },
       {"notes.txt"}},
      {"attribute",
       [](const std::string& v) { ::setxattr((v + "/notes.txt").c_str(), "user.x", "1", 1, 0); },
       {"notes.txt"}},
      {"removed",
       [](const std::string& v) { ::unlink((v + "/private/tmp/other").c_str()); },
       {"private/tmp/other"}},
      {"added",
       [](const std::string& v) { scratch::writeFile(v + "/private/tmp/new", ""); },
       {"private/tmp/new"}},
      {"another Finder flag",
       [](const std::string& v) {
         std::array<std::uint8_t, 32> info{};
         ::getxattr((v + "/private").c_str(), kFinderInfo, info.data(), info.size());
         info[9] ^= 0x01;
         ::setxattr((v + "/private").c_str(), kFinderInfo, info.data(), info.size(), 0);
       },
       {"private"}},
      {"the invisible bit",
       [](const std::string& v) {
         std::array<std::uint8_t, 32> info{};
         ::getxattr((v + "/private").c_str(), kFinderInfo, info.data(), info.size());
         info[8] |= 0x40;
         ::setxattr((v + "/private").c_str(), kFinderInfo, info.data(), info.size(), 0);
       },
       {}},
      {"the link",
       [](const std::string& v) {
         ::unlink((v + "/" + kLink).c_str());
         ::symlink("/New", (v + "/" + kLink).c_str());
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scratch::TemporaryFolder volume;
    if (!keepsUserAttributes(volume.path())) GTEST_SKIP() << "no user extended attributes here";
    fillVolume(volume.path(), true);
    const volume_walk::Walk before = volume_walk::walk(volume.path());
    c.change(volume.path());
    EXPECT_THAT(unexpectedChanges(before, volume_walk::walk(volume.path())),
                ElementsAreArray(c.reported));
  }
}

}  // namespace
