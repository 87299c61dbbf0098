// Runs the real installpane program on fixture trees.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/bundle_tree.h"

namespace {

using Json = nlohmann::ordered_json;
using tests::BundleTree;

// The status stays -1 when a pipe could not be made or a signal ended the child, a value that no
// exit code from 0 to 255 can equal.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Takes over fd and closes it. The loop ends at end of file, which a pipe reports once its last
// write end is closed; a read error ends it in the same way.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  ::close(fd);
  return text;
}

// Runs the program in a child process with its output streams on two pipes. The parent closes its
// own write ends before it drains them, as otherwise end of file would not come and drain would
// wait for good. Reading comes before waitpid because a child blocked on a full pipe would not
// exit.
Outcome installpane(const std::vector<std::string>& args) {
  // The pointers borrow the strings in args, which outlive the call. The const_cast is needed
  // because execv takes pointers to non-const characters, and the list must end in a null pointer.
  std::vector<char*> argv{const_cast<char*>(INSTALLPANE_PATH)};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    ::execv(INSTALLPANE_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Outcome run;
  run.out = drain(out[0]);
  run.err = drain(err[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child that could not start the program leaves with 127, so that failure shows as an exit
  // status and not as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// An ordered_json object keeps its keys in the order they were given, so comparing this text pins
// the order of the fields as well as their values.
std::string line(const Json& object) { return object.dump() + "\n"; }

TEST(InstallpaneFacts, PrintsOneObjectPerPath) {
  BundleTree tree;
  // InDesign.app gives just a version and Helper.app gives none, so APPL for the first and 10500
  // for the second come from the fixture's defaults.
  tree.bundle("Applications/InDesign.app", {.version = "10500.3"})
      .bundle("Applications/Helper.app", {.identifier = "com.adobe.InDesign.helper",
                                          .pkgInfo = "BNDL\x01???",
                                          .format = tests::PlistFormat::binary})
      .file("Applications/notes.txt", "x");
  const std::string app = tree.path("Applications/InDesign.app");
  const std::string helper = tree.path("Applications/Helper.app");
  const std::string notes = tree.path("Applications/notes.txt");
  const Outcome run = installpane({"facts", app, helper, notes});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The package type is the first four bytes of the package information as one big-endian number:
  // "APPL" is 41 50 50 4C, so 0x4150504C. The version value drops what follows the dot, so 10500.3
  // gives 10500. The helper passes the version rule alone and fails the other tests. The text file
  // still gets its own line, with nulls and zeros, and the status stays 0.
  EXPECT_EQ(run.out, line({{"path", app},
                           {"bundle", true},
                           {"identifier", "com.adobe.InDesign"},
                           {"version", "10500.3"},
                           {"versionValue", 10500},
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
                         line({{"path", helper},
                               {"bundle", true},
                               {"identifier", "com.adobe.InDesign.helper"},
                               {"version", "10500"},
                               {"versionValue", 10500},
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
                         line({{"path", notes},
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
  // The escape ends before L, which is no hex digit, so the type is the bytes 41 50 01 4C. The
  // control byte 01 takes away the text while the number is still given.
  tree.bundle("X.app", {.pkgInfo = std::string("AP\x01L????")});
  const Json facts = Json::parse(installpane({"facts", tree.path("X.app")}).out);
  EXPECT_EQ(facts["packageType"], 0x4150014C);
  EXPECT_EQ(facts["packageTypeText"], nullptr);
}

TEST(InstallpaneScan, PairsEachNameWithItsFolder) {
  BundleTree tree;
  tree.bundle("Applications/InDesign A/One.app")
      .bundle("Applications/InDesign B/Two.app")
      .bundle("Applications/Z.app");
  const std::string applications = tree.path("Applications");
  const Outcome byDefault = installpane({"scan", applications});
  EXPECT_EQ(byDefault.status, 0);
  // The first installation has the bare name and the second the suffix (1). At depth 1 one of the
  // two InDesign folders adds its bundle, and Z.app is paired with the scanned folder itself.
  EXPECT_EQ(byDefault.out,
            line({{"folder", applications},
                  {"depth", 1},
                  {"installations",
                   {{{"name", "InDesign CC 2014"}, {"folder", applications + "/InDesign A"}},
                    {{"name", "InDesign CC 2014 (1)"}, {"folder", applications}}}}}));
  // The three bundles show the depth at work: depth 0 lists one, the default two and depth 2 all
  // three. The option is accepted before the folder as well as after it.
  const Json none = Json::parse(installpane({"scan", "--depth", "0", applications}).out);
  EXPECT_EQ(none["depth"], 0);
  EXPECT_EQ(none["installations"].size(), 1u);
  const Json two = Json::parse(installpane({"scan", applications, "--depth", "2"}).out);
  EXPECT_EQ(two["installations"].size(), 3u);
}

TEST(InstallpaneScan, AFolderThatIsNotValidUtf8IsPrintedWithReplacements) {
  BundleTree tree;
  tree.bundle("Caf\xe9/InDesign.app");
  const Outcome run = installpane({"scan", tree.path("Caf\xe9")});
  EXPECT_EQ(run.status, 0);
  // The lone byte E9 is not valid UTF-8 and is printed as U+FFFD, the bytes EF BF BD, yet the scan
  // still finds the bundle through the folder's real bytes.
  const std::string shown = tree.root() + "/Caf\xef\xbf\xbd";
  EXPECT_EQ(run.out,
            line({{"folder", shown},
                  {"depth", 1},
                  {"installations", {{{"name", "InDesign CC 2014"}, {"folder", shown}}}}}));
}

TEST(InstallpaneDisplayName, GivesTheNameThatFollows) {
  // This case is compared as literal text because an empty brace list would not build an empty
  // array in nlohmann's JSON.
  EXPECT_EQ(installpane({"display-name"}).out, "{\"names\":[],\"result\":\"InDesign CC 2014\"}\n");
  EXPECT_EQ(installpane({"display-name", "Other", "indesign cc 2014", "\"quoted\"\xff"}).out,
            line({{"names", {"Other", "indesign cc 2014", "\"quoted\"\xef\xbf\xbd"}},
                  {"result", "InDesign CC 2014 (2)"}}));
}

TEST(Installpane, AWrongCommandLineGetsOneLineAndStatus2) {
  // The newline inside "bogus\nname" must not split the message into two lines. 2147483648 is one
  // more than a 32-bit int holds, and " 1" and "1.5" show that the whole argument has to be a
  // number.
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
    // The check for an empty text must come first: with a size of 0, size() - 1 wraps round to
    // npos, which is also what find gives when there is no newline, so the next check would pass.
    ASSERT_FALSE(run.err.empty()) << shown;
    // The first newline being the last character means exactly one line, properly ended.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": " << run.err;
  }
}

}  // namespace
