// Runs the real installpane program on fixture trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bundle_tree.h"
#include "tests/support/lossless_json.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using Json = nlohmann::ordered_json;
using tests::BundleTree;

// Keeps standard output and standard error apart, so that a test can require one to be empty while
// it checks the other.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Uses EXPECT because ASSERT may only stand in functions that return void. After a timeout the
// caller therefore goes on with whatever was captured.
Outcome installpane(const std::vector<std::string>& args) {
  const process_run::Result ran = process_run::run(INSTALLPANE_PATH, args);
  EXPECT_FALSE(ran.timedOut) << "installpane did not end in time";
  return {ran.exitCode, ran.out, ran.err};
}

// dump() without arguments writes compact JSON, and ordered_json keeps the keys in the order they
// were listed. Comparisons with this text therefore pin the key order and the spacing of the
// output, byte for byte.
std::string dumpedLine(const Json& object) { return object.dump() + "\n"; }

TEST(InstallpaneFacts, PrintsOneObjectPerPath) {
  BundleTree tree;
  // The first bundle meets every rule. The second is read from a binary property list and fails on
  // identifier and package type but not on version, which shows that the rules are judged one by
  // one. The text file stands for a path that is no bundle.
  tree.bundle("Applications/InDesign.app", {.version = profile::version() + ".3"})
      .bundle("Applications/Helper.app", {.identifier = profile::id() + ".helper",
                                          .pkgInfo = "BNDL\x01???",
                                          .format = tests::PlistFormat::binary})
      .file("Applications/notes.txt", "x");
  const std::string app = tree.path("Applications/InDesign.app");
  const std::string helper = tree.path("Applications/Helper.app");
  const std::string notes = tree.path("Applications/notes.txt");
  const Outcome run = installpane({"facts", app, helper, notes});
  // A path that is no bundle is an answer like the others, not an error, so the status stays 0 and
  // nothing goes to standard error.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // versionValue is the leading whole number of the version, so the added ".3" does not change it.
  // packageType packs the first four PkgInfo bytes with the first one highest: "APPL" is 41 50 50
  // 4C, hence 0x4150504C. For the text file every key is still present, with null for texts, 0 for
  // numbers and false for rules.
  EXPECT_EQ(run.out, dumpedLine({{"path", app},
                                 {"bundle", true},
                                 {"identifier", profile::id()},
                                 {"version", profile::version() + ".3"},
                                 {"versionValue", std::stoi(profile::version())},
                                 {"packageType", 0x4150504C},
                                 {"packageTypeText", "APPL"},
                                 {"bundlePath", app},
                                 {"installationFolder", tree.path("Applications")},
                                 {"identityRule", true},
                                 {"versionRule", true},
                                 {"typeRule", true},
                                 {"scanTest", true},
                                 {"queryResultTest", true},
                                 {"browseTest", true}}) +
                         dumpedLine({{"path", helper},
                                     {"bundle", true},
                                     {"identifier", profile::id() + ".helper"},
                                     {"version", profile::version()},
                                     {"versionValue", std::stoi(profile::version())},
                                     {"packageType", 0x424E444C},
                                     {"packageTypeText", "BNDL"},
                                     {"bundlePath", helper},
                                     {"installationFolder", tree.path("Applications")},
                                     {"identityRule", false},
                                     {"versionRule", true},
                                     {"typeRule", false},
                                     {"scanTest", false},
                                     {"queryResultTest", false},
                                     {"browseTest", false}}) +
                         dumpedLine({{"path", notes},
                                     {"bundle", false},
                                     {"identifier", nullptr},
                                     {"version", nullptr},
                                     {"versionValue", 0},
                                     {"packageType", 0},
                                     {"packageTypeText", nullptr},
                                     {"bundlePath", nullptr},
                                     {"installationFolder", nullptr},
                                     {"identityRule", false},
                                     {"versionRule", false},
                                     {"typeRule", false},
                                     {"scanTest", false},
                                     {"queryResultTest", false},
                                     {"browseTest", false}}));
}

TEST(InstallpaneFacts, APackageTypeThatIsNotPrintableHasNoText) {
  BundleTree tree;
  // The hex escape ends at the L, which is no hex digit, so the type is the four bytes 41 50 01
  // 4C.
  tree.bundle("X.app", {.pkgInfo = std::string("AP\x01L????")});
  const Json facts = Json::parse(installpane({"facts", tree.path("X.app")}).out);
  // The number keeps the control byte 01 in its third place; only the text form is given up.
  EXPECT_EQ(facts["packageType"], 0x4150014C);
  EXPECT_EQ(facts["packageTypeText"], nullptr);
}

TEST(InstallpaneScan, PairsEachNameWithItsFolder) {
  BundleTree tree;
  // Folders A and B lie at the same level, yet depth 1 below finds the copy in A and not the one
  // in B, and depth 2 finds all three. The depth should therefore not be read as plain levels of
  // nesting.
  tree.bundle("Applications/" + profile::keyword() + " A/One.app")
      .bundle("Applications/" + profile::keyword() + " B/Two.app")
      .bundle("Applications/Z.app");
  const std::string applications = tree.path("Applications");
  const Outcome one = installpane({"scan", applications, "--depth", "1"});
  EXPECT_EQ(one.status, 0);
  // The second copy found gets " (1)" after its name, so names stay distinct within one scan.
  EXPECT_EQ(one.out,
            dumpedLine({{"folder", applications},
                        {"depth", 1},
                        {"installations",
                         {{{"name", profile::name()},
                           {"folder", applications + "/" + profile::keyword() + " A"}},
                          {{"name", profile::name() + " (1)"}, {"folder", applications}}}}}));
  // Without --depth the scan goes as deep as discovery's: the profile's depth.
  const Outcome byDefault = installpane({"scan", applications});
  EXPECT_EQ(byDefault.status, 0);
  // Compares the whole output with that of an explicit depth, so the default cannot differ in
  // anything but how it was asked for.
  EXPECT_EQ(byDefault.out,
            installpane({"scan", applications, "--depth", std::to_string(profile::depth())}).out);
  EXPECT_EQ(Json::parse(byDefault.out)["depth"], profile::depth());
  // The option stands before the folder here and after it elsewhere; both orders must parse.
  const Json none = Json::parse(installpane({"scan", "--depth", "0", applications}).out);
  EXPECT_EQ(none["depth"], 0);
  EXPECT_EQ(none["installations"].size(), 1u);
  const Json two = Json::parse(installpane({"scan", applications, "--depth", "2"}).out);
  EXPECT_EQ(two["installations"].size(), 3u);
}

// A real folder "…Acme\377" and another's "…Acme" with U+FFFD: shown alike, the second would pass
// for the first. Each stray byte is written as \udcXX, and reads back as its byte.
TEST(InstallpaneScan, FoldersThatDifferOnlyInBytesThatAreNotUtf8AreToldApart) {
  BundleTree tree;
  tree.bundle("Applications/" + profile::keyword() + " Acme\xff/InDesign.app")
      .bundle("Applications/" + profile::keyword() + " Acme\xef\xbf\xbd/InDesign.app");
  const std::string applications = tree.path("Applications");
  // Depth 2 is needed to reach both folders, as the scan test above shows that depth 1 enters only
  // one of two such siblings.
  const Outcome run = installpane({"scan", applications, "--depth", "2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(
      run.out.find("\"folder\":\"" + applications + "/" + profile::keyword() + " Acme\\udcff\""),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"folder\":\"" + applications + "/" + profile::keyword() +
                         " Acme\xef\xbf\xbd\""),
            std::string::npos)
      << run.out;
  const Json scan = test_support::parseLosslessJson(run.out);
  ASSERT_TRUE(scan.is_object()) << run.out;
  std::vector<std::string> folders;
  for (const Json& found : scan["installations"]) folders.push_back(found["folder"]);
  // Sorting takes the scan order out of the comparison. Strings compare by unsigned byte, so the
  // name with EF comes before the one with FF.
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders,
            (std::vector<std::string>{applications + "/" + profile::keyword() + " Acme\xef\xbf\xbd",
                                      applications + "/" + profile::keyword() + " Acme\xff"}));
}

TEST(InstallpaneFacts, EachPathReadsBackAsItsOwnBytes) {
  BundleTree tree;
  // The fourth path is a near twin of the first: ED B3 BF is how U+DCFF would be encoded, the same
  // code that stands for a stray byte FF, so its three bytes have to be escaped singly to read
  // back. The last path ends in F3 A0 80 A0, which is U+E0020. Less 0x10000 that is 0xD0020, whose
  // upper ten bits give DB40 and lower ten DC20, the pair looked for below.
  const std::vector<std::string> paths = {
      tree.path("Acme\xff.app"), tree.path("Acme\xef\xbf\xbd.app"),
      // A truncated sequence, an encoded surrogate, and the controls that would act on a terminal.
      tree.path("Acme\xe2\x82.app"), tree.path("Acme\xed\xb3\xbf.app"),
      tree.path("Acme\x1b[2K\r\xc2\x9b\xe2\x80\xae\x7f.app"),
      // Characters that draw nothing: a zero-width space, and a tag beyond the first plane.
      tree.path("Acme\xe2\x80\x8b\xf3\xa0\x80\xa0.app")};
  std::vector<std::string> args = {"facts"};
  for (const std::string& path : paths) {
    // The fixture takes paths relative to its root, so the root and the slash after it are cut
    // off.
    tree.bundle(path.substr(tree.root().size() + 1));
    args.push_back(path);
  }
  const Outcome run = installpane(args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::vector<std::string> texts;
  for (std::string text; std::getline(lines, text);) {
    // Nothing in the answer acts on a terminal it is printed on, and it is all UTF-8.
    for (const char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << text;
    // DEL, the control U+009B and the direction override U+202E are made of bytes above 0x1F, so
    // the loop before lets them pass and they need checks of their own.
    EXPECT_EQ(text.find("\x7f"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xe2\x80\xae"), std::string::npos) << text;
    texts.push_back(text);
  }
  // Has to be an ASSERT: the loop below indexes texts by the positions of paths, relying on one
  // line per path in argument order.
  ASSERT_EQ(texts.size(), paths.size()) << run.out;
  // As the terminal escapes them; JSON spells the tag as its UTF-16 pair.
  EXPECT_NE(texts.back().find("Acme\\u200b\\udb40\\udc20.app"), std::string::npos) << texts.back();
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Json facts = test_support::parseLosslessJson(texts[i]);
    ASSERT_TRUE(facts.is_object()) << texts[i];
    EXPECT_EQ(facts["path"], paths[i]);
    EXPECT_EQ(facts["bundlePath"], paths[i]);
    EXPECT_EQ(facts["bundle"], true);
  }
}

TEST(InstallpaneDisplayName, GivesTheNameThatFollows) {
  EXPECT_EQ(installpane({"display-name"}).out,
            "{\"names\":[],\"result\":\"" + profile::name() + "\"}\n");
  const Outcome run =
      installpane({"display-name", "Other", profile::otherCase(profile::name()), "\"quoted\"\xff"});
  // The raw text is compared so that the escapes themselves are pinned; the parse after it shows
  // that they lead back to the original bytes.
  EXPECT_EQ(run.out, "{\"names\":[\"Other\",\"" + profile::otherCase(profile::name()) +
                         "\",\"\\\"quoted\\\"\\udcff\"],"
                         "\"result\":\"" +
                         profile::name() + " (2)\"}\n");
  EXPECT_EQ(test_support::parseLosslessJson(run.out)["names"][2], "\"quoted\"\xff");
}

TEST(Installpane, AWrongCommandLineGetsOneLineAndStatus2) {
  // 2147483648 is one more than a signed 32-bit number can hold. The line break in "bogus\nname"
  // must not split the message when the name is quoted back, and " 1" shows that leading blanks
  // are not skipped.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"bogus\nname"},
      {"facts"},
      {"scan"},
      {"scan", "/a", "/b"},
      {"scan", "/a", "--depth"},
      {"scan", "/a", "--depth", "x"},
      {"scan", "/a", "--depth", "1.5"},
      {"scan", "/a", "--depth", " 1"},
      {"scan", "/a", "--depth", "2147483648"},
      {"scan", "/a", "--depth", "1", "--depth", "2"},
      {"scan", "/a", "--deep", "1"},
  };
  for (const auto& args : cases) {
    const Outcome run = installpane(args);
    const std::string shown = ::testing::PrintToString(args);
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    // Stops here on empty output, because size() - 1 would wrap round to npos, the same value find
    // returns when there is no line break, and the next check would pass.
    ASSERT_FALSE(run.err.empty()) << shown;
    // The first line break being the last character proves that there is exactly one line and that
    // it is ended.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
  }
}

}  // namespace
