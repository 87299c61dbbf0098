// The bundle reader and the Applications folder scan on trees built to trip them: loops, dangling
// links, special files where Info.plist and PkgInfo belong, a sparse Info.plist of gigabytes,
// broken property lists, a string of 4 MiB of references, deep nesting, a huge folder, odd names
// and folders nobody may read. Each runs in a child that is killed when its time is up, so a hang
// fails the test instead of CI.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "finder/applications_scan.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/untrusted_file.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/bounded_run.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/hostile_lists.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using namespace std::chrono_literals;
using platform::BundleFacts;
using platform::DiskBundleReader;
using ::testing::ElementsAre;
using tests::BundleContents;
using tests::BundleTree;

// Time enough for the sanitizer build on a loaded machine; the work itself takes milliseconds.
constexpr auto kPrompt = 20s;

std::string describe(const std::optional<BundleFacts>& facts) {
  if (!facts) return "none";
  char type[16];
  std::snprintf(type, sizeof type, "%08x", facts->packageType);
  return facts->bundlePath + " id=" + facts->identifier.value_or("-") +
         " version=" + facts->version.value_or("-") + " type=" + type;
}

// Records end in a NUL byte, the one byte no name can hold.

// One record per entry of the listing of folder.
std::string listing(const std::string& folder) {
  std::string out;
  for (const BundleFacts& facts : DiskBundleReader().bundlesFromDirectory(folder)) {
    out += describe(facts) + '\0';
  }
  return out;
}

// One record "name -> folder" per installation the scan of folder finds.
std::string scan(const std::string& folder, std::int32_t depth) {
  std::vector<std::string> names;
  const std::vector<std::string> folders =
      finder::getBundles(DiskBundleReader(), folder, names, depth);
  std::string out;
  for (std::size_t k = 0; k < folders.size(); ++k) out += names.at(k) + " -> " + folders[k] + '\0';
  return out;
}

std::vector<std::string> records(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\0', at);
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The work's output, which must come promptly from a child that finished by itself.
std::string promptly(const std::function<std::string()>& work,
                     std::optional<uid_t> user = std::nullopt) {
  const bounded::Outcome outcome = bounded::run(work, kPrompt, user);
  EXPECT_TRUE(outcome.finished) << "still running after " << kPrompt.count() << " s";
  EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
  return outcome.output;
}

std::string xmlPlist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
         "</dict></plist>\n";
}

const std::string kGoodKeys = "<key>CFBundleIdentifier</key><string>" + profile::id() +
                              "</string>"
                              "<key>CFBundleVersion</key><string>" +
                              profile::version() + "</string>";

// An Applications folder in which only two supported installations are to be found, among every
// kind of trap a reader can fall into. The scan's first matching plain folder, in byte order, is
// kFolder, whatever the keyword.
class HostileApplicationsFolder : public ::testing::Test {
 protected:
  const std::string kFolder = "A copy of " + profile::keyword();

  void SetUp() override {
    tree.bundle("Applications/" + kFolder + "/InDesign.app")
        .bundle("Applications/InDesign.app")
        // Broken information dictionaries: the bundle is there, its facts are not.
        .file("Applications/Truncated.app/Contents/Info.plist", xmlPlist(kGoodKeys).substr(0, 90))
        .file("Applications/Garbage.app/Contents/Info.plist", std::string("bplist00\xff\x01", 10))
        .file("Applications/Unclosed.app/Contents/Info.plist",
              "<plist><dict><key>CFBundleIdentifier</key><string>" + profile::id())
        // A version that is no string is absent: the identifier alone makes no installation.
        .file("Applications/NumberVersion.app/Contents/Info.plist",
              xmlPlist("<key>CFBundleIdentifier</key><string>" + profile::id() +
                       "</string>"
                       "<key>CFBundleVersion</key><integer>" +
                       profile::version() + "</integer>"))
        .file("Applications/DictVersion.app/Contents/Info.plist",
              xmlPlist("<key>CFBundleIdentifier</key><string>" + profile::id() +
                       "</string>"
                       "<key>CFBundleVersion</key><dict><key>a</key><string>" +
                       profile::version() + "</string></dict>"))
        // Special files where the reader looks; none of them may be opened for reading.
        .fifo("Applications/FifoInfo.app/Contents/Info.plist")
        .bundle("Applications/FifoPkgInfo.app", {.pkgInfo = std::nullopt})
        .fifo("Applications/FifoPkgInfo.app/Contents/PkgInfo")
        .bundle("Applications/SocketPkgInfo.app", {.pkgInfo = std::nullopt})
        .folder("Applications/SocketInfo.app/Contents")
        // Loops and links that lead nowhere.
        .link("Applications/LoopA", "LoopB")
        .link("Applications/LoopB", "LoopA")
        .link("Applications/Dangling", "/nonexistent/InDesign.app")
        .link("Applications/" + profile::keyword() + " here", ".")
        .link("Applications/Up", "..");
    tree.socket("Applications/SocketInfo.app/Contents/Info.plist");
    tree.socket("Applications/SocketPkgInfo.app/Contents/PkgInfo");

    // Under 4 MiB of references in one string, which took libplist 2.2 most of a minute. Without a
    // PkgInfo it is no installation, but its facts must be read, and promptly.
    std::string references;
    while (references.size() < (std::size_t{4} << 20) - 400) references += "&amp;";
    tree.bundle("Applications/Entities.app", {.pkgInfo = std::nullopt})
        .file("Applications/Entities.app/Contents/Info.plist",
              xmlPlist(kGoodKeys + "<key>Text</key><string>" + references + "</string>"));

    // A sparse Info.plist of 5 GiB whose first bytes are a good dictionary: read whole it would
    // pass, and reading it would take minutes and all the memory there is.
    tree.file("Applications/Huge.app/Contents/Info.plist", xmlPlist(kGoodKeys));
    ASSERT_EQ(
        ::truncate(tree.path("Applications/Huge.app/Contents/Info.plist").c_str(), off_t{5} << 30),
        0);

    // /dev/zero's device number: reading it never ends. Making one needs root.
    tree.folder("Applications/DeviceInfo.app/Contents");
    devices = ::mknod(tree.path("Applications/DeviceInfo.app/Contents/Info.plist").c_str(),
                      S_IFCHR | 0644, makedev(1, 5)) == 0;
  }

  std::string apps() const { return tree.path("Applications"); }

  BundleTree tree;
  bool devices = false;
};

TEST_F(HostileApplicationsFolder, TheListingHoldsEveryFolderWithOnlyTheFactsThatCanBeRead) {
  const std::string a = apps();
  const std::vector<std::string> expected = {
      a + "/" + kFolder + " id=- version=- type=00000000",
      a + "/DeviceInfo.app id=- version=- type=00000000",
      a + "/DictVersion.app id=" + profile::id() + " version=- type=00000000",
      a + "/Entities.app id=" + profile::id() + " version=" + profile::version() + " type=00000000",
      a + "/FifoInfo.app id=- version=- type=00000000",
      a + "/FifoPkgInfo.app id=" + profile::id() + " version=" + profile::version() +
          " type=00000000",
      a + "/Garbage.app id=- version=- type=00000000",
      a + "/Huge.app id=- version=- type=00000000",
      a + "/InDesign.app id=" + profile::id() + " version=" + profile::version() + " type=4150504c",
      a + "/NumberVersion.app id=" + profile::id() + " version=- type=00000000",
      a + "/SocketInfo.app id=- version=- type=00000000",
      a + "/SocketPkgInfo.app id=" + profile::id() + " version=" + profile::version() +
          " type=00000000",
      a + "/Truncated.app id=- version=- type=00000000",
      a + "/Unclosed.app id=- version=- type=00000000",
  };
  if (!devices) std::cout << "note: no device node could be made here; DeviceInfo.app is empty\n";
  EXPECT_THAT(records(promptly([&] { return listing(a); })), ::testing::ElementsAreArray(expected));
}

TEST_F(HostileApplicationsFolder, TheScanFindsTheTwoInstallationsAndSearchesOnlyWhatDepthAllows) {
  const std::string a = apps();
  EXPECT_THAT(
      records(promptly([&] { return scan(a, 1); })),
      ElementsAre(profile::name() + " -> " + a + "/" + kFolder, profile::name() + " (1) -> " + a));
  // The link back to the folder itself is not listed, so more depth finds nothing more.
  EXPECT_THAT(
      records(promptly([&] { return scan(a, 2); })),
      ElementsAre(profile::name() + " -> " + a + "/" + kFolder, profile::name() + " (1) -> " + a));
}

// Keyword folders full of links back to themselves and their parents: followed, each level would
// list them all again, and a deep scan would take longer than the universe has left.
// The one way in for Info.plists, string tables and icons, on each thing that can stand where a
// file belongs: only a regular file within its cap is read, a last link only where links are
// followed, and nothing is opened that could block.
TEST(HostileUntrustedFiles, OnlyARegularFileWithinItsCapIsRead) {
  BundleTree tree;
  const std::string atCap(1024, 'a');
  tree.file("plain", "bytes")
      .file("at cap", atCap)
      .file("over cap", atCap + "b")
      .fifo("fifo")
      .socket("socket")
      .folder("folder")
      .link("link to plain", "plain")
      .link("link to fifo", "fifo")
      .link("dangling", "missing");
  const bool device =
      ::mknod(tree.path("device").c_str(), S_IFCHR | 0644, ::makedev(1, 5)) == 0;  // /dev/zero
  using platform::LastLink;
  const struct {
    const char* name;
    LastLink links;
    std::optional<std::string> read;
  } cases[] = {
      {"plain", LastLink::kFollow, "bytes"},
      {"plain", LastLink::kRefuse, "bytes"},
      {"at cap", LastLink::kFollow, atCap},
      {"over cap", LastLink::kFollow, std::nullopt},
      {"fifo", LastLink::kFollow, std::nullopt},
      {"socket", LastLink::kFollow, std::nullopt},
      {"folder", LastLink::kFollow, std::nullopt},
      {"link to plain", LastLink::kFollow, "bytes"},
      {"link to plain", LastLink::kRefuse, std::nullopt},
      {"link to fifo", LastLink::kFollow, std::nullopt},
      {"dangling", LastLink::kFollow, std::nullopt},
      {"missing", LastLink::kFollow, std::nullopt},
      {"device", LastLink::kFollow, std::nullopt},
  };
  const tests::FifoWatch watch(tree.path("fifo"));
  for (const auto& c : cases) {
    if (std::string(c.name) == "device" && !device) continue;  // mknod needs root
    const std::string path = tree.path(c.name);
    const LastLink links = c.links;
    const std::string got = promptly([&] {
      const std::optional<std::string> bytes = platform::readUntrustedFile(path, 1024, links);
      return bytes ? "read " + *bytes : std::string("none");
    });
    EXPECT_EQ(got, c.read ? "read " + *c.read : "none")
        << c.name << (c.links == LastLink::kRefuse ? " (links refused)" : "");
  }
  EXPECT_FALSE(watch.readerBlocked());
  // A name with a NUL in it would name another file.
  EXPECT_EQ(platform::readUntrustedFile(tree.path("plain") + std::string(1, '\0') + "x", 1024),
            std::nullopt);
}

// A file looked at as a regular file and then swapped, before the open, for something that is
// not one to read: the descriptor is looked at again, so nothing is read, and the open itself
// does not wait for a writer to come to a FIFO.
TEST(HostileUntrustedFiles, AFileSwappedAfterTheLookIsNotRead) {
  using platform::LastLink;
  const struct {
    const char* name;
    const char* swappedFor;  // what takes the file's name after the look
    LastLink links;
  } cases[] = {
      {"a FIFO", "fifo", LastLink::kFollow},
      {"a link to a FIFO", "link to fifo", LastLink::kFollow},
      {"a folder", "folder", LastLink::kFollow},
      {"a link to a file, where links are refused", "link to secret", LastLink::kRefuse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BundleTree tree;
    tree.file("Info.plist", "bytes")
        .file("secret", "secret")
        .fifo("fifo")
        .folder("folder")
        .link("link to fifo", "fifo")
        .link("link to secret", "secret");
    const std::string path = tree.path("Info.plist");
    struct stat looked {};
    ASSERT_EQ(::lstat(path.c_str(), &looked), 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(std::rename(tree.path(c.swappedFor).c_str(), path.c_str()), 0);
    const LastLink links = c.links;
    const std::string got = promptly([&] {
      std::string bytes;
      bool steady = true;
      const std::optional<platform::Unread> unread =
          platform::readUntrustedFile(path, platform::stampOf(looked), 1024, bytes, steady, links);
      return unread ? std::string("none") : "read \"" + bytes + "\"";
    });
    EXPECT_EQ(got, "none");
  }
}

// The information dictionaries of the window and the plug-in loader come through the same guards:
// lists made to crash or exhaust libplist are refused promptly, and 4 MiB of references reads.
TEST(HostileUntrustedFiles, InformationDictionariesMadeToExhaustTheParserAreRefusedPromptly) {
  BundleTree tree;
  tree.file("deep", tests::nestedArrays(100000, 1))
      .file("doubled", tests::nestedArrays(40, 2))
      .file("references", tests::referencesList(std::size_t{4} << 20))
      .fifo("fifo");
  const std::string deep = tree.path("deep");
  const std::string doubled = tree.path("doubled");
  const std::string references = tree.path("references");
  const std::string fifo = tree.path("fifo");
  const std::string got = promptly([&] {
    std::string out;
    for (const std::string& path : {deep, doubled, fifo, references}) {
      const std::optional<platform::InfoStrings> strings = platform::readInfoDictionaryFile(path);
      out += strings ? strings->iconFile.value_or("-") : "none";
      out += '\0';
    }
    return out;
  });
  EXPECT_THAT(records(got), ElementsAre("none", "none", "none", "Icon.png"));
}

TEST(HostileLoops, LinksBackToFoldersTheScanIsInsideAreNotSearched) {
  // Keyword folders whose names sort as their parts do whatever the keyword.
  const std::string tools = "Tools " + profile::keyword(),
                    inner = tools + "/Inner " + profile::keyword(),
                    side = "Side " + profile::keyword();
  BundleTree tree;
  tree.bundle("Applications/" + tools + "/Copy.app")
      .bundle("Applications/" + inner + "/Other.app")
      .link("Applications/" + tools + "/up", "..")
      .link("Applications/" + inner + "/back", "../..")
      .link("Applications/" + inner + "/loop", "../../" + tools)
      .link("Applications/" + inner + "/sibling", "../../" + side)
      .folder("Applications/" + side);
  tree.link("Applications/" + side + "/" + tools, "../" + tools);
  for (int i = 0; i < 6; ++i)
    tree.link("Applications/" + tools + "/self " + std::to_string(i), ".");
  const std::string a = tree.path("Applications");
  const std::string name = profile::name();
  // A link to a folder the scan is not inside is searched like a folder, once per way to it.
  EXPECT_THAT(
      records(promptly([&] { return scan(a, 40); })),
      ElementsAre(name + " -> " + a + "/" + side + "/" + tools,
                  name + " (1) -> " + a + "/" + side + "/" + inner,
                  name + " (2) -> " + a + "/" + tools, name + " (3) -> " + a + "/" + inner));
}

TEST(HostileNames, NewlinesQuotesAndBytesThatAreNotUtf8AreKeptAsTheyStand) {
  BundleTree tree;
  const std::string odd = "Odd \"" + profile::keyword() + "\"\n\xff\xfe";
  tree.bundle("Applications/" + odd + "/x\n\"y\xc3.app").bundle("Applications/\\\n.app");
  const std::string a = tree.path("Applications");
  EXPECT_THAT(
      records(promptly([&] { return scan(a, 1); })),
      ElementsAre(profile::name() + " -> " + a + "/" + odd, profile::name() + " (1) -> " + a));
}

// Folders nested 400 deep below the keyword's, each holding the next and each path holding the
// keyword, with an installation at the bottom: the scan goes exactly as deep as its depth allows,
// one listing per level. Short names below keep the path within PATH_MAX whatever the keyword.
TEST(HostileNesting, FoldersHundredsDeepAreSearchedAsFarAsTheDepthAllows) {
  constexpr int kLevels = 400;
  BundleTree tree;
  std::string relative = "Applications/" + profile::keyword();
  for (int level = 1; level < kLevels; ++level) relative += "/In";
  tree.bundle(relative + "/InDesign.app");
  const std::string a = tree.path("Applications");
  const std::string found = profile::name() + " -> " + tree.path(relative);
  EXPECT_THAT(records(promptly([&] { return scan(a, kLevels - 1); })), ::testing::IsEmpty());
  EXPECT_THAT(records(promptly([&] { return scan(a, kLevels); })), ElementsAre(found));
  EXPECT_THAT(records(promptly([&] { return scan(a, std::numeric_limits<std::int32_t>::max()); })),
              ElementsAre(found));
}

// Two listings of 100,000 folders take about 10 s under the sanitizers on this machine.
constexpr auto kHugeFolderLimit = 60s;

// On a tmpfs where the machine allows, since making and removing the entries on a disk takes a
// minute; the reader's work is the same on either.
TEST(HostileSize, AFolderOfAHundredThousandEntriesIsListedAndScanned) {
  constexpr int kEntries = 100000;
  scratch::ScratchMount volume("tmpfs", "size=256m,nr_inodes=400000");
  BundleTree disk;
  const std::string root = volume.mounted() ? volume.path() : disk.root();
  const std::string a = root + "/Applications";
  ASSERT_EQ(::mkdir(a.c_str(), 0755), 0);
  for (int k = 0; k < kEntries; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/f%06d", k);
    ASSERT_EQ(::mkdir((a + name).c_str(), 0755), 0);
  }
  std::filesystem::create_directories(a + "/InDesign.app/Contents");
  {
    std::ofstream(a + "/InDesign.app/Contents/Info.plist") << tests::infoPlist({});
    std::ofstream(a + "/InDesign.app/Contents/PkgInfo") << "APPLInDn";
  }

  const bounded::Outcome outcome = bounded::run(
      [&] {
        return std::to_string(DiskBundleReader().bundlesFromDirectory(a).size()) + '\0' +
               scan(a, 1);
      },
      kHugeFolderLimit);
  std::cout << "listing and scanning " << kEntries << " entries on "
            << (volume.mounted() ? "tmpfs" : "disk") << " took " << outcome.took.count() << " ms\n";
  EXPECT_TRUE(outcome.finished);
  EXPECT_THAT(records(outcome.output),
              ElementsAre(std::to_string(kEntries + 1), profile::name() + " -> " + a));
}

// Root reads every folder whatever its mode, so these run as nobody in a child that has given up
// root for good; the same work as root shows what the modes hide.
class UnreadableFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as nobody";
    tree.bundle("Applications/InDesign.app")
        .bundle("Applications/Locked " + profile::keyword() + "/InDesign.app")
        .bundle("Applications/Sealed.app")
        .bundle("Closed/InDesign.app");
    ::chmod(tree.root().c_str(), 0755);
    ::chmod(tree.path("Applications/Locked " + profile::keyword()).c_str(), 0700);
    ::chmod(tree.path("Applications/Sealed.app/Contents").c_str(), 0700);
    ::chmod(tree.path("Closed").c_str(), 0700);
    const std::string apps = tree.path("Applications");
    const bounded::Outcome reach = bounded::run(
        [&] { return std::string(::access(apps.c_str(), R_OK | X_OK) == 0 ? "yes" : "no"); },
        kPrompt, bounded::kNobody);
    if (reach.output != "yes") GTEST_SKIP() << "nobody cannot reach " << tree.root();
  }

  BundleTree tree;
};

TEST_F(UnreadableFolders, WhatNobodyCannotReadIsNoInstallation) {
  const std::string a = tree.path("Applications");
  EXPECT_THAT(records(promptly([&] { return scan(a, 1); }, bounded::kNobody)),
              ElementsAre(profile::name() + " -> " + a));
  EXPECT_THAT(records(promptly([&] { return scan(a, 1); })),
              ElementsAre(profile::name() + " -> " + a,
                          profile::name() + " (1) -> " + a + "/Locked " + profile::keyword(),
                          profile::name() + " (2) -> " + a));

  const std::string sealed = tree.path("Applications/Sealed.app");
  EXPECT_EQ(promptly([&] { return describe(DiskBundleReader().bundleWithPath(sealed)); },
                     bounded::kNobody),
            sealed + " id=- version=- type=00000000");
  const std::string closed = tree.path("Closed");
  EXPECT_THAT(records(promptly([&] { return listing(closed); }, bounded::kNobody)),
              ::testing::IsEmpty());
  EXPECT_THAT(records(promptly([&] { return listing(closed); })), ::testing::SizeIs(1));
}

}  // namespace
