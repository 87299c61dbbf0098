/*
 * Checks the disk bundle reader against real files: each test lays out a tree, asks for a bundle
 * or for a folder's listing, and compares what comes back. The first tests settle which files
 * supply identifier, version and package type, and what remains when those files are unusable. The
 * later ones cover links, order and the spelling of paths. Absent facts differ from an absent
 * bundle: the first is a result with empty fields, the second is no result.
 */
#include "platform/linux/disk_bundle_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "finder/installation_rules.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using finder::kPackageTypeAPPL;
using platform::BundleFacts;
using platform::DiskBundleReader;
using tests::BundleContents;
using tests::BundleTree;
using tests::PlistFormat;

// A package type is four ASCII characters packed with the first in the highest byte: B, N, D, L
// are 0x42, 0x4E, 0x44, 0x4C.
constexpr std::uint32_t kBNDL = 0x424E444C;
constexpr std::uint32_t kFMWK = 0x464D574B;

// Keeps the listing's order and any repeats, so comparing its result checks the sorting too.
std::vector<std::string> pathsOf(const std::vector<BundleFacts>& listing) {
  std::vector<std::string> paths;
  for (const BundleFacts& facts : listing) paths.push_back(facts.bundlePath);
  return paths;
}

TEST(DiskBundleReader, ReadsTheFactsOfABundle) {
  const struct {
    const char* name;
    BundleContents contents;
    std::optional<std::string> identifier, version;
    std::uint32_t packageType;
  } cases[] = {
      {"xml", {}, profile::id(), profile::version(), kPackageTypeAPPL},
      {"binary",
       {.format = PlistFormat::binary},
       profile::id(),
       profile::version(),
       kPackageTypeAPPL},
      {"flat",
       {.packageType = "APPL", .pkgInfo = std::nullopt, .flat = true},
       profile::id(),
       profile::version(),
       kPackageTypeAPPL},
      {"pkginfo first",
       {.packageType = "APPL", .pkgInfo = "BNDL????"},
       profile::id(),
       profile::version(),
       kBNDL},
      {"short pkginfo",
       {.packageType = "FMWK", .pkgInfo = "APPL"},
       profile::id(),
       profile::version(),
       kFMWK},
      {"three chars",
       {.packageType = "APP", .pkgInfo = std::nullopt},
       profile::id(),
       profile::version(),
       0},
      {"five chars",
       {.packageType = "APPLE", .pkgInfo = std::nullopt},
       profile::id(),
       profile::version(),
       0},
      {"no type", {.pkgInfo = std::nullopt}, profile::id(), profile::version(), 0},
      {"no identifier",
       {.identifier = std::nullopt},
       std::nullopt,
       profile::version(),
       kPackageTypeAPPL},
      {"no version",
       {.version = std::nullopt, .format = PlistFormat::binary},
       profile::id(),
       std::nullopt,
       kPackageTypeAPPL},
  };
  const DiskBundleReader reader;
  for (const auto& c : cases) {
    // A fresh tree for each case holds one bundle, so the listing must be exactly the facts that
    // opening the bundle directly gives.
    BundleTree tree;
    tree.bundle("Applications/Tested.app", c.contents);
    const BundleFacts expected{c.identifier, c.version, c.packageType,
                               tree.path("Applications/Tested.app")};
    EXPECT_EQ(reader.bundleWithPath(tree.path("Applications/Tested.app")), expected) << c.name;
    EXPECT_EQ(reader.bundlesFromDirectory(tree.path("Applications")),
              std::vector<BundleFacts>{expected})
        << c.name;
  }
}

TEST(DiskBundleReader, APlainFolderIsABundleWithoutIdentifier) {
  BundleTree tree;
  tree.folder("Applications/Utilities").file("Applications/Utilities/readme.txt", "x");
  // A folder without an information dictionary still gives a result, with package type 0 and both
  // strings absent. Only those facts set it apart from a proper bundle.
  const BundleFacts plain{std::nullopt, std::nullopt, 0, tree.path("Applications/Utilities")};
  EXPECT_EQ(DiskBundleReader().bundleWithPath(tree.path("Applications/Utilities")), plain);
}

TEST(DiskBundleReader, OnlyADirectoryOpensAsABundle) {
  BundleTree tree;
  // All the names end in .app, so the suffix cannot decide. The FIFO has no writer, so a plain
  // blocking open for reading would hang here.
  tree.file("file.app", "x").fifo("pipe.app").link("dangling.app", "nowhere");
  const DiskBundleReader reader;
  for (const char* name : {"file.app", "pipe.app", "dangling.app", "missing.app"}) {
    EXPECT_EQ(reader.bundleWithPath(tree.path(name)), std::nullopt) << name;
  }
  EXPECT_EQ(reader.bundleWithPath(""), std::nullopt);
}

// Whatever stands in for the information dictionary, the bundle is there and its facts are absent;
// a FIFO must not block the reader.
TEST(DiskBundleReader, AnUnreadableInformationDictionaryLeavesTheFactsAbsent) {
  // A valid property list followed by 4,194,305 spaces, so only its size can make it unreadable.
  // It is built once and passed to each maker, because the makers are plain function pointers and
  // cannot capture it.
  const std::string padded = tests::infoPlist({}) + std::string((4 << 20) + 1, ' ');
  const struct {
    const char* name;
    void (*make)(BundleTree&, const std::string& padded);
  } cases[] = {
      {"fifo", [](BundleTree& t, const std::string&) { t.fifo("X.app/Contents/Info.plist"); }},
      {"folder", [](BundleTree& t, const std::string&) { t.folder("X.app/Contents/Info.plist"); }},
      {"garbage",
       [](BundleTree& t, const std::string&) {
         t.file("X.app/Contents/Info.plist", "not a property list");
       }},
      {"over 4 MiB",
       [](BundleTree& t, const std::string& p) { t.file("X.app/Contents/Info.plist", p); }},
      // A broken Contents/Info.plist is the bundle's; the flat one does not stand in for it.
      {"broken beside flat",
       [](BundleTree& t, const std::string&) {
         t.file("X.app/Contents/Info.plist", "broken")
             .file("X.app/Info.plist", tests::infoPlist({}));
       }},
      // A link that leads nowhere is something at Contents/Info.plist all the same.
      {"dangling link beside flat",
       [](BundleTree& t, const std::string&) {
         t.link("X.app/Contents/Info.plist", "nowhere")
             .file("X.app/Info.plist", tests::infoPlist({}));
       }},
  };
  for (const auto& c : cases) {
    BundleTree tree;
    c.make(tree, padded);
    const BundleFacts absent{std::nullopt, std::nullopt, 0, tree.path("X.app")};
    EXPECT_EQ(DiskBundleReader().bundleWithPath(tree.path("X.app")), absent) << c.name;
  }
}

// Nothing can be at Contents/Info.plist when Contents is a file, so the flat layout speaks.
TEST(DiskBundleReader, AContentsFileLeavesTheFlatLayout) {
  BundleTree tree;
  // Compare the dangling link in the test above: there an entry does exist at Contents/Info.plist,
  // and the flat file is ignored.
  tree.file("X.app/Contents", "x")
      .file("X.app/Info.plist", tests::infoPlist({.version = profile::highestVersion()}));
  EXPECT_EQ(DiskBundleReader().bundleWithPath(tree.path("X.app"))->version,
            profile::highestVersion());
}

TEST(DiskBundleReader, ReadsFilesUpTo4MiBAndThroughLinks) {
  BundleTree tree;
  std::string info = tests::infoPlist({});
  // Pads the list to exactly 4 << 20 = 4,194,304 bytes, which must still be read, so the limit is
  // inclusive. The subtraction is unsigned and needs a list shorter than that.
  info += std::string((4 << 20) - info.size(), '\n');
  tree.file("Big.app/Contents/Info.plist", info);
  tree.file("real/Info.plist", tests::infoPlist({.version = profile::highestVersion()}))
      .link("Linked.app/Contents/Info.plist", tree.path("real/Info.plist"));
  // Piped.app has no Info.plist, only a PkgInfo that nobody writes to: the reader has to pass it
  // over without waiting and report type 0.
  tree.fifo("Piped.app/Contents/PkgInfo");
  const DiskBundleReader reader;
  EXPECT_EQ(reader.bundleWithPath(tree.path("Big.app"))->identifier, profile::id());
  EXPECT_EQ(reader.bundleWithPath(tree.path("Linked.app"))->version, profile::highestVersion());
  EXPECT_EQ(reader.bundleWithPath(tree.path("Piped.app"))->packageType, 0u);
}

// Each of these once read as no identifier and no version, so the copy became a plain folder.
TEST(DiskBundleReader, AMarkOrUtf16KeepsTheCopyABundle) {
  const std::string utf8 = tests::infoPlist({});
  std::string declared = utf8;
  declared.replace(declared.find("UTF-8"), 5, "UTF-16");
  auto utf16 = [&](bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Widens each character to two bytes after the byte order mark: '<', 0x3C, becomes 00 3C in
    // big-endian order and 3C 00 in little-endian. This is right for ASCII text only, so the list
    // must hold nothing else.
    for (const char c : declared) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  ASSERT_NE(utf8.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
  BundleTree tree;
  tree.file("Mark.app/Contents/Info.plist", "\xEF\xBB\xBF" + utf8)
      .file("Little.app/Contents/Info.plist", utf16(false))
      .file("Big.app/Contents/Info.plist", utf16(true));
  for (const char* bundle : {"Mark.app", "Little.app", "Big.app"}) {
    const std::optional<BundleFacts> facts = DiskBundleReader().bundleWithPath(tree.path(bundle));
    ASSERT_TRUE(facts) << bundle;
    EXPECT_EQ(facts->identifier, profile::id()) << bundle;
    EXPECT_EQ(facts->version, profile::version()) << bundle;
  }
}

TEST(DiskBundleReader, ListsSubdirectoriesInByteOrder) {
  BundleTree tree;
  // Linked leads to a sibling and stays, although b is listed as well. Loop leads to A itself and
  // Up to the folder above it, so both drop out, as do the hidden folder, the file, and the links
  // to a file or to nothing. Byte order puts B (0x42) before a (0x61), and É (0xC3 0x89) last.
  tree.folder("A/b")
      .folder("A/B")
      .folder("A/\xc3\x89tudes")
      .folder("A/a b")
      .folder("A/.hidden")
      .bundle("A/InDesign.app")
      .file("A/notes.txt", "x")
      .link("A/Linked", tree.path("A/b"))
      .link("A/Loop", ".")
      .link("A/Up", "..")
      .link("A/b/Back", "../..")
      .link("A/Dangling", "nowhere")
      .link("A/ToFile", "notes.txt");
  const std::string a = tree.path("A");
  // Links back to the folder or to one it is inside are left out, also through a linked path.
  EXPECT_EQ(pathsOf(DiskBundleReader().bundlesFromDirectory(a)),
            (std::vector<std::string>{a + "/B", a + "/InDesign.app", a + "/Linked", a + "/a b",
                                      a + "/b", a + "/\xc3\x89tudes"}));
  // Linked is b, whose one entry, Back, leads two levels up to the tree's root. That folder holds
  // b, so nothing is left to list.
  EXPECT_TRUE(DiskBundleReader().bundlesFromDirectory(a + "/Linked").empty());
}

TEST(DiskBundleReader, ListingSomethingThatIsNoFolderGivesNothing) {
  BundleTree tree;
  tree.file("file", "x").folder("empty");
  const DiskBundleReader reader;
  // A file, an empty folder and a missing one give the same empty list, so a caller cannot tell
  // them apart by it.
  for (const char* name : {"file", "empty", "missing"}) {
    EXPECT_TRUE(reader.bundlesFromDirectory(tree.path(name)).empty()) << name;
  }
}

TEST(DiskBundleReader, BundlePathsAreAbsoluteAndTidy) {
  BundleTree tree;
  tree.bundle("Applications/InDesign.app");
  const std::string app = tree.path("Applications/InDesign.app");
  const DiskBundleReader reader;
  EXPECT_EQ(reader.bundleWithPath(tree.root() + "//Applications/./InDesign.app//")->bundlePath,
            app);
  EXPECT_EQ(
      reader.bundleWithPath(tree.root() + "/Applications/../Applications/InDesign.app")->bundlePath,
      app);
  EXPECT_EQ(pathsOf(reader.bundlesFromDirectory(tree.root() + "/./Applications/")),
            std::vector<std::string>{app});

  // The working directory belongs to the whole process. It is put back before ASSERT_TRUE, which
  // returns from the test on failure and would otherwise leave later tests in this tree.
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(tree.root());
  const auto relative = reader.bundleWithPath("Applications/InDesign.app");
  const auto listed = reader.bundlesFromDirectory("Applications");
  std::filesystem::current_path(before);
  ASSERT_TRUE(relative);
  // The temporary folder may itself lie behind a link; the working directory is its real path.
  const std::string real = std::filesystem::canonical(tree.root()).native();
  EXPECT_EQ(relative->bundlePath, real + "/Applications/InDesign.app");
  EXPECT_EQ(pathsOf(listed), std::vector<std::string>{real + "/Applications/InDesign.app"});
}

// The folder of a bundle reached through a link and ".." is the one that holds it, as the system
// finds it, when the bundle is opened and when its folder is listed.
TEST(DiskBundleReader, DotDotAfterALinkNamesTheFolderThatHoldsTheBundle) {
  BundleTree tree;
  tree.bundle("V/other/X.app").folder("V/other/deep").folder("V/Applications");
  // lnk leads to V/other/deep, so lnk/.. is V/other and the bundle is V/other/X.app. Striking out
  // "lnk/.." as text would give V/Applications/X.app, where there is nothing.
  tree.link("V/Applications/lnk", "../other/deep");
  const DiskBundleReader reader;
  const std::optional<BundleFacts> bundle =
      reader.bundleWithPath(tree.path("V/Applications/lnk/../X.app"));
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->bundlePath, tree.path("V/other/X.app"));
  EXPECT_EQ(platform::installationFolder(bundle->bundlePath), tree.path("V/other"));
  EXPECT_EQ(pathsOf(reader.bundlesFromDirectory(tree.path("V/Applications/lnk/.."))),
            (std::vector<std::string>{tree.path("V/other/X.app"), tree.path("V/other/deep")}));
  // Under the name the Applications folder holds, nothing is there.
  EXPECT_FALSE(reader.bundleWithPath(tree.path("V/Applications/X.app")));
}

}  // namespace
