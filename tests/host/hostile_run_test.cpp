// The installpane program on hostile trees: facts of special files and broken bundles, discovery
// over a search root and an Applications folder full of traps, and browsing to what is no bundle.
// Each run has a time limit, so a read that blocks fails the test instead of hanging CI, and its
// output must be valid JSON whatever bytes the names hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/script_run.h"
#include "tests/support/bounded_run.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/hostile_lists.h"
#include "tests/support/lossless_json.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace {

namespace profile = tests::profile;

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
using tests::BundleTree;
using Strings = std::vector<std::string>;

constexpr auto kPrompt = 30s;

// Each line of out as JSON; a line that is not valid JSON fails the test.
std::vector<Json> jsonLines(const std::string& out) {
  std::vector<Json> lines;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    Json parsed = test_support::parseLosslessJson(line);
    if (parsed.is_discarded()) {
      ADD_FAILURE() << "not JSON: " << line;
    } else {
      lines.push_back(std::move(parsed));
    }
  }
  return lines;
}

// A copy of the program and its pane bundle in a new folder that every user may enter: the build
// may lie in a folder that nobody cannot reach (a clone in /root, or in a 0700 folder).
class ReachableProgram {
 public:
  ReachableProgram() {
    namespace fs = std::filesystem;
    const fs::path program(INSTALLPANE_PATH);
    const fs::path folder(copies_.root());
    std::error_code error;
    fs::copy(program, folder / program.filename(), error);
    fs::copy(program.parent_path() / profile::bundleName(), folder / profile::bundleName(),
             fs::copy_options::recursive, error);
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    path_ = (folder / program.filename()).string();
  }
  const std::string& path() const { return path_; }
  // Whether user can run it; not when the temporary folder itself is closed to others.
  bool runnableBy(uid_t user) const { return process_run::runnableBy(path_, user); }

 private:
  tests::BundleTree copies_;  // removed with all it holds
  std::string path_;
};

// installpane with args and input, which must exit by itself within the limit; as user, a copy of
// it that user can reach.
bounded::Outcome installpane(const Strings& args, const std::string& input = "",
                             std::optional<uid_t> user = std::nullopt) {
  std::optional<ReachableProgram> copy;
  if (user) copy.emplace();
  const bounded::Outcome run =
      bounded::runProgram(copy ? copy->path() : INSTALLPANE_PATH, args, kPrompt, input, user);
  EXPECT_TRUE(run.finished) << "installpane still running after " << kPrompt.count() << " s";
  return run;
}

const std::string kGoodDictionary =
    "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
    "<key>CFBundleIdentifier</key><string>" +
    profile::id() +
    "</string>"
    "<key>CFBundleVersion</key><string>" +
    profile::version() + "</string></dict></plist>";

// Where the reader must look and must not read: a FIFO, a socket, /dev/zero's device number and a
// sparse file of 5 GiB, each in Info.plist of a bundle below folder; then broken dictionaries,
// loops and a name holding a newline, a quote and a byte that is not UTF-8. Gives the bundles'
// paths.
Strings trapsIn(BundleTree& tree, const std::string& folder) {
  tree.fifo(folder + "/Fifo.app/Contents/Info.plist")
      .folder(folder + "/Socket.app/Contents")
      .folder(folder + "/Device.app/Contents")
      .file(folder + "/Huge.app/Contents/Info.plist", kGoodDictionary)
      .file(folder + "/Truncated.app/Contents/Info.plist", kGoodDictionary.substr(0, 80))
      .file(folder + "/Number.app/Contents/Info.plist",
            "<plist><dict><key>CFBundleIdentifier</key><string>" + profile::id() +
                "</string>"
                "<key>CFBundleVersion</key><real>" +
                profile::version() + "</real></dict></plist>")
      .link(folder + "/LoopA", "LoopB")
      .link(folder + "/LoopB", "LoopA")
      .link(folder + "/Self", ".")
      .link(folder + "/Dangling", "/nonexistent");
  tree.socket(folder + "/Socket.app/Contents/Info.plist");
  ::mknod(tree.path(folder + "/Device.app/Contents/Info.plist").c_str(), S_IFCHR | 0644,
          makedev(1, 5));
  EXPECT_EQ(::truncate(tree.path(folder + "/Huge.app/Contents/Info.plist").c_str(), off_t{5} << 30),
            0);
  Strings paths;
  for (const char* name : {"Fifo.app", "Socket.app", "Device.app", "Huge.app", "Truncated.app",
                           "Number.app", "LoopA", "Self", "Dangling"}) {
    paths.push_back(tree.path(folder + "/" + name));
  }
  return paths;
}

// A pane bundle is read as every bundle is: its Info.plist a FIFO, a device, 5 GiB, nested
// 100,000 deep, doubling at each of 40 levels, or a link to a FIFO, it is refused in one line,
// promptly, and nothing blocks or crashes.
TEST(HostilePaneBundle, IsRefusedInOneLinePromptly) {
  BundleTree tree;
  const Strings traps = trapsIn(tree, "Traps");
  Strings bundles = {traps[0], traps[2], traps[3]};
  tree.file("Deep.bundle/Contents/Info.plist", tests::nestedArrays(100000, 1))
      .file("Doubled.bundle/Contents/Info.plist", tests::nestedArrays(40, 2))
      .link("Linked.bundle/Contents/Info.plist", tree.path("Traps/Fifo.app/Contents/Info.plist"));
  for (const char* name : {"Deep.bundle", "Doubled.bundle", "Linked.bundle"}) {
    bundles.push_back(tree.path(name));
  }
  const tests::FifoWatch watch(tree.path("Traps/Fifo.app/Contents/Info.plist"));
  for (const std::string& bundle : bundles) {
    SCOPED_TRACE(bundle);
    const bounded::Outcome run = installpane({"strings", "--bundle", bundle});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.output, "");
    EXPECT_THAT(run.errors,
                ::testing::StartsWith("installpane strings: pane bundle \"" + bundle + "\": "));
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_LT(run.took, 5s);
  }
  EXPECT_FALSE(watch.readerBlocked());
}

// The length of the JSON string after "name": in out, for texts that need no escape: a parser
// would take longer over 64 MiB of answers than the program takes to write them.
std::size_t plainStringLength(const std::string& out, const std::string& name) {
  const std::string opening = "\"" + name + "\":\"";
  const std::size_t start = out.find(opening);
  if (start == std::string::npos) return 0;
  const std::size_t from = start + opening.size();
  return out.find('"', from) - from;
}

// Well above the second or so each run takes (5 s under the sanitizers, unoptimised, on a loaded
// machine), and far below the minutes a cost that grows with the square of the length takes.
constexpr auto kLayOutBound = 30s;

// The pane's texts at their worst, 4 MiB of placeholders (32 MiB once the name is in) or one word
// of 4 MiB, cost their length: strings gives them whole, and so does the automation interface, in
// the title's answer and in the alert's. Putting the name in place of each placeholder took 52 s
// for half as many. Each text goes through each interface once, so as to keep to what the test
// must show: the automation interface writes the title twice into its answer.
TEST(HostilePaneTexts, CostTheirLengthInStringsAndTheAutomationInterface) {
  const std::string bundle =
      (std::filesystem::path(INSTALLPANE_PATH).parent_path() / profile::bundleName()).string();
  const std::vector<tests::HostileText> texts = tests::hostilePaneTexts();
  const struct {
    const tests::HostileText& hostile;
    const char* key;
    std::string commands;
    const char* answered;  // where the last answer holds the text
  } cases[] = {
      {texts.at(1), "PaneTitle", "title\n", "result"},
      // Going forward from a volume with nothing on it, which the pane refuses with the alert.
      {texts.at(0), "ErrorNoAppSelected", "enter\nforward\n", "message"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hostile.name) + " as " + c.key);
    BundleTree tree;
    tree.folder("volume/Applications");
    const std::string copy = tests::paneBundleWith(bundle, tree.root(), c.key, c.hostile.text);
    process_run::Options options = process_run::Options()
                                       .withSet({"LANGUAGE=en", "LC_ALL=C.UTF-8"})
                                       .withLimit(std::chrono::seconds(60));

    const process_run::Result strings =
        process_run::run(INSTALLPANE_PATH, {"strings", "--bundle", copy}, options);
    ASSERT_EQ(strings.exitCode, 0) << process_run::describe(strings) << strings.err;
    EXPECT_EQ(plainStringLength(strings.out, c.key), c.hostile.shownBytes);
    EXPECT_LT(strings.took, kLayOutBound);

    options.input = process_run::Input::bytes(c.commands);
    const process_run::Result ran =
        process_run::run(INSTALLPANE_PATH,
                         {"run", "--ui", "script", "--bundle", copy, "--target",
                          tree.path("volume"), "--search-root", tree.path("volume")},
                         options);
    const std::size_t lastLine = ran.out.rfind('\n', ran.out.size() - 2);
    EXPECT_EQ(
        plainStringLength(ran.out.substr(lastLine == std::string::npos ? 0 : lastLine), c.answered),
        c.hostile.shownBytes);
    EXPECT_LT(ran.took, kLayOutBound);
  }
}

// A LANGUAGE of 26,000 distinct entries (104 KB) costs what its first few do; it took 8 s when
// every entry was looked up.
TEST(HostileEnvironment, ALongLanguageListCostsNoMoreThanItsFirstEntries) {
  const std::string digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string list = "de";
  for (int k = 0; k < 26000; ++k) {
    list += ':';
    list += {digits[k / 1296], digits[k / 36 % 36], digits[k % 36]};
  }
  const char* previous = std::getenv("LANGUAGE");
  const std::optional<std::string> kept =
      previous ? std::optional<std::string>(previous) : std::nullopt;
  ::setenv("LANGUAGE", list.c_str(), 1);
  const bounded::Outcome german = installpane({"strings"});
  ::setenv("LANGUAGE", "de", 1);
  const bounded::Outcome short_ = installpane({"strings"});
  if (kept) {
    ::setenv("LANGUAGE", kept->c_str(), 1);
  } else {
    ::unsetenv("LANGUAGE");
  }
  EXPECT_EQ(german.exitCode, 0) << german.errors;
  EXPECT_EQ(german.output, short_.output);
  EXPECT_LT(german.took, 2s);
}

TEST(HostileFacts, EveryPathGetsOneValidObjectPromptly) {
  BundleTree tree;
  Strings paths = trapsIn(tree, "Applications");
  // The special files themselves, given as the path.
  tree.fifo("pipe");
  paths.push_back(tree.path("pipe"));
  paths.push_back(tree.path("Applications/Fifo.app/Contents/Info.plist"));
  const std::string odd = "Odd\n\"name\xff.app";
  tree.bundle("Applications/" + odd);
  paths.push_back(tree.path("Applications/" + odd));

  const bounded::Outcome run = installpane([&] {
    Strings args{"facts"};
    args.insert(args.end(), paths.begin(), paths.end());
    return args;
  }());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::vector<Json> facts = jsonLines(run.output);
  ASSERT_EQ(facts.size(), paths.size()) << run.output;

  // The bundles whose dictionary cannot be read, or whose version is no string.
  for (std::size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(paths[k]);
    EXPECT_EQ(facts[k]["bundle"], true);
    EXPECT_EQ(facts[k]["version"], nullptr);
    EXPECT_EQ(facts[k]["scanTest"], false);
    EXPECT_EQ(facts[k]["browseTest"], false);
  }
  EXPECT_EQ(facts[5]["identifier"], profile::id());
  // A loop and a dangling link are no bundle; a link to a folder is one.
  EXPECT_EQ(facts[6]["bundle"], false);
  EXPECT_EQ(facts[7]["bundle"], true);
  EXPECT_EQ(facts[8]["bundle"], false);
  EXPECT_EQ(facts[9]["bundle"], false);
  EXPECT_EQ(facts[10]["bundle"], false);
  // The odd name reads back as its own bytes: its stray byte, newline and quote.
  const std::string shown = tree.path("Applications/" + odd);
  EXPECT_EQ(facts[11]["path"], shown);
  EXPECT_EQ(facts[11]["bundlePath"], shown);
  EXPECT_EQ(facts[11]["scanTest"], true);
  EXPECT_EQ(facts[11]["installationFolder"], tree.path("Applications"));
}

// The program as the installer runs it, with the script interface: a target volume whose
// Applications folder holds the traps and two installations, and a search root that holds traps and
// no installation, so that the search finds nothing and the scan runs.
class HostileDiscovery : public ::testing::Test {
 protected:
  void SetUp() override {
    trapsIn(tree, "volume/Applications");
    trapsIn(tree, "search");
    // A bundle of the target's identifier in a search root is a result, and results keep the scan
    // from running: this root holds none.
    std::filesystem::remove_all(tree.path("search/Number.app"));
    tree.bundle("volume/Applications/InDesign.app")
        .bundle("volume/Applications/" + profile::folderName() + "/InDesign.app")
        .link("search/Up", "..")
        .link("search/Volume", "../volume");
    std::string deep = "search";
    for (int level = 0; level < 300; ++level) deep += "/d";
    tree.folder(deep);
  }

  std::vector<Json> run(const Strings& commands, std::optional<uid_t> user = std::nullopt) {
    std::string input;
    for (const std::string& command : commands) input += command + "\n";
    const bounded::Outcome ran =
        installpane({"run", "--ui", "script", "--target", tree.path("volume"), "--search-root",
                     tree.path("search")},
                    input, user);
    std::vector<Json> answers = jsonLines(ran.output);
    EXPECT_EQ(ran.exitCode, host_tests::automationExitCode(answers)) << ran.errors;
    EXPECT_EQ(answers.size(), commands.size()) << ran.output;
    answers.resize(commands.size());
    return answers;
  }

  BundleTree tree;
};

TEST_F(HostileDiscovery, TheSearchPassesOverTheTrapsAndTheScanFindsTheTwoInstallations) {
  const Json answer = run({"enter"})[0];
  const std::string apps = tree.path("volume/Applications");
  EXPECT_EQ(answer["gathering"], false);
  EXPECT_EQ(answer["folders"], Json(Strings{apps + "/" + profile::folderName(), apps}));
  EXPECT_EQ(answer["items"], Json(Strings{profile::name(), profile::name() + " (1)"}));
  EXPECT_EQ(answer["alerts"], Json::array());
}

TEST_F(HostileDiscovery, BrowsingToATrapIsRefusedAndToAnOddNameIsAccepted) {
  const std::string odd = "Odd \"name\xff";
  tree.bundle("elsewhere/" + odd + "/InDesign.app");
  Strings commands{"enter"};
  const Strings traps = {"Fifo.app", "Socket.app",    "Device.app",
                         "Huge.app", "Truncated.app", "LoopA",
                         "Dangling", "Self",          "Fifo.app/Contents/Info.plist"};
  for (const std::string& trap : traps) {
    commands.push_back("browse " + tree.path("volume/Applications/" + trap));
  }
  commands.push_back("browse " + tree.path("elsewhere/" + odd + "/InDesign.app"));
  const std::vector<Json> answers = run(commands);

  const Json refused = Json::array({host_tests::paneAlert("Error", "ErrorAppNotSelected")});
  for (std::size_t k = 1; k <= traps.size(); ++k) {
    SCOPED_TRACE(commands[k]);
    EXPECT_EQ(answers[k]["alerts"], refused);
    EXPECT_EQ(answers[k]["items"].size(), 2u);
  }
  const Json& added = answers.back();
  EXPECT_EQ(added["alerts"], Json::array());
  EXPECT_EQ(added["items"].size(), 3u);
  EXPECT_EQ(added["folders"][2], tree.path("elsewhere/" + odd));
  EXPECT_EQ(added["selected"], 2);
}

// Root reads every folder whatever its mode: the program runs as nobody, having given up root for
// good before it starts, and the same run as root shows what the modes hide.
TEST_F(HostileDiscovery, WhatNobodyCannotReadIsNeitherFoundNorScanned) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  if (!ReachableProgram().runnableBy(bounded::kNobody)) {
    GTEST_SKIP() << "nobody cannot enter the temporary folder, so cannot run the program";
  }
  tree.bundle("search/Locked/InDesign.app");
  ::chmod(tree.root().c_str(), 0755);
  ::chmod(tree.path("search/Locked").c_str(), 0700);
  // As many sealed folders as the depth lets the scan search, before the one it would find.
  for (std::int32_t i = 0; i < profile::depth(); ++i) {
    const std::string sealed =
        "volume/Applications/A " + profile::keyword() + " Sealed " + std::to_string(i);
    tree.bundle(sealed + "/InDesign.app");
    ::chmod(tree.path(sealed).c_str(), 0700);
  }
  const std::string apps = tree.path("volume/Applications");

  EXPECT_EQ(run({"enter"})[0]["folders"], Json(Strings{tree.path("search/Locked")}));
  // The sealed folders are the first the scan may search; unreadable, they spend the depth on
  // nothing.
  const Json asNobody = run({"enter"}, bounded::kNobody)[0];
  EXPECT_EQ(asNobody["folders"], Json(Strings{apps}));
  EXPECT_EQ(asNobody["alerts"], Json::array());
}

}  // namespace
