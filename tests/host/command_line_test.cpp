// installpane as a product on the command line: its help and version, what it does with output it
// cannot write, and automation input far longer than any command.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/host/installpane_process.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"

namespace host_tests {
namespace {

using Strings = std::vector<std::string>;

const Strings kSubcommands = {"facts", "scan", "display-name", "run", "demo", "strings"};

TEST(Help, ListsEverySubcommandOneLineEach) {
  for (const char* ask : {"--help", "-h", "help"}) {
    SCOPED_TRACE(ask);
    const ProgramRun ran = runInstallpane({ask});
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.err, "");
    for (const std::string& name : kSubcommands) {
      EXPECT_NE(ran.out.find("\n  " + name + "  "), std::string::npos) << name << "\n" << ran.out;
    }
  }
}

TEST(Help, EachSubcommandHasItsUsageAndAnExampleEitherWay) {
  for (const std::string& name : kSubcommands) {
    const ProgramRun asked = runInstallpane({"help", name});
    const ProgramRun flagged = runInstallpane({name, "--help"});
    const ProgramRun shortFlag = runInstallpane({name, "-h"});
    SCOPED_TRACE(name);
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.out.rfind("usage: installpane " + name + " ", 0), 0u) << asked.out;
    const std::size_t example = asked.out.find("\nexample: ");
    ASSERT_NE(example, std::string::npos) << asked.out;
    EXPECT_NE(asked.out.find("installpane " + name, example), std::string::npos) << asked.out;
    EXPECT_EQ(flagged.exitCode, 0);
    EXPECT_EQ(flagged.out, asked.out);
    EXPECT_EQ(shortFlag.out, asked.out);
  }
}

// The help speaks the user's language, while the options, the usage line's words and the example
// stay as they are typed.
TEST(Help, IsInTheUsersLanguageWithOptionsAndExampleAsTyped) {
  const ProgramRun english = runInstallpane({"help", "place"}, "", {"LANGUAGE=en"});
  for (const char* language : {"de", "ja", "ar"}) {
    SCOPED_TRACE(language);
    const ProgramRun ran =
        runInstallpane({"place", "--help"}, "", {std::string("LANGUAGE=") + language});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_NE(ran.out, english.out);
    for (const char* kept :
         {"installpane place [--target VOL] [--user NAME|UID] [--into SUBFOLDER]\n",
          "[--] SOURCE...\n", "\n  --target VOL", "\n  --user NAME|UID", "\n  --into SUBFOLDER",
          "\n  --  ", " installpane place --target /mnt/volume --into Plug-Ins MyPlugin.pln\n"}) {
      EXPECT_NE(ran.out.find(kept), std::string::npos) << kept << "\n" << ran.out;
    }
    for (const char* english :
         {"Resolves the hand-off link", "the volume (default", "what follows is", "example: "}) {
      EXPECT_EQ(ran.out.find(english), std::string::npos) << english << "\n" << ran.out;
    }
    const ProgramRun program =
        runInstallpane({"--help"}, "", {std::string("LANGUAGE=") + language});
    EXPECT_EQ(program.out.find("Subcommands:"), std::string::npos) << program.out;
    EXPECT_NE(program.out.find("\n  display-name  "), std::string::npos) << program.out;
  }
}

// After "--" an argument that looks like an option is taken as it stands.
TEST(Help, APathAfterTheDoubleDashIsAPath) {
  const ProgramRun facts = runInstallpane({"facts", "--", "--help", "-h"});
  EXPECT_EQ(facts.exitCode, 0) << facts.err;
  const std::vector<nlohmann::ordered_json> lines = answerLines(facts.out);
  ASSERT_EQ(lines.size(), 2u) << facts.out;
  EXPECT_EQ(lines[0]["path"], "--help");
  EXPECT_EQ(lines[1]["path"], "-h");

  // From the folder that holds it, as a user would name it.
  tests::BundleTree tree;
  tree.bundle("-odd/InDesign.app");
  const ProgramRun scan = runProgram(
      "/bin/sh",
      {"-c", "cd \"$1\" && exec \"$0\" scan --depth 2 -- -odd", INSTALLPANE_PATH, tree.path("")});
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  const std::vector<nlohmann::ordered_json> scanned = answerLines(scan.out);
  ASSERT_EQ(scanned.size(), 1u) << scan.out;
  EXPECT_EQ(scanned[0]["folder"], "-odd");
  ASSERT_EQ(scanned[0]["installations"].size(), 1u) << scan.out;
  EXPECT_TRUE(scanned[0]["installations"][0]["folder"].get<std::string>().ends_with("/-odd"))
      << scan.out;
}

TEST(Version, IsTheProjectsVersion) {
  const ProgramRun ran = runInstallpane({"--version"});
  EXPECT_EQ(ran.exitCode, 0);
  EXPECT_EQ(ran.out, "installpane " INSTALLPANE_PROJECT_VERSION "\n");
}

// Every subcommand refuses a wrong command line the same way: one line that starts with the
// program's name and the subcommand's, status 2, nothing on standard output, and nothing made.
TEST(CommandLine, AWrongOneGetsOneLineWithThePrefixAndStatus2) {
  tests::BundleTree tree;
  tree.folder("folder").folder("tmp").file("file", "");
  const std::string folder = tree.path("folder"), file = tree.path("file");
  const std::string missing = tree.path("missing");
  const struct {
    Strings args;
    std::string named;  // what the line must name, where the mistake is a value
  } cases[] = {
      {{}, ""},
      {{"help", "bogus"}, "bogus"},
      {{"help", "run", "scan"}, ""},
      {{"--version", "x"}, ""},
      {{"-x"}, "-x"},
      {{"facts"}, "PATH"},
      {{"facts", "-x", "/a"}, "-x"},
      {{"display-name", "--bogus"}, "--bogus"},
      {{"scan"}, "FOLDER"},
      {{"scan", "--", "/a", "/b"}, ""},
      {{"scan", "--depth"}, "--depth"},
      {{"scan", "--depth", "1", "--depth", "2", folder}, "--depth"},
      {{"run", "--bogus"}, "--bogus"},
      {{"run", "--frobnicate"}, "--frobnicate"},
      {{"run", "--ui", "tty"}, "tty"},
      {{"run", "--ui", "window"}, "window"},
      {{"run", "--ui", "tty\nx"}, "tty\\nx"},
      {{"run", "--target"}, "--target"},
      {{"run", "--target", ""}, "--target"},
      {{"run", "--search-root", ""}, "--search-root"},
      {{"run", "--bundle"}, "--bundle"},
      {{"run", "--log"}, "--log"},
      {{"run", "script"}, "script"},
      {{"run", "--keep"}, "--keep"},
      {{"run", "--ui", "script", "--ui", "script"}, "--ui"},
      {{"demo", "--target", "/v"}, "--target"},
      {{"demo", "--target", "/"}, "--target"},
      {{"demo", "--search-root", "/"}, "--search-root"},
      {{"demo", "--ui"}, "--ui"},
      {{"demo", "--ui", "tty"}, "tty"},
      {{"demo", "--keep", "--keep"}, "--keep"},
      {{"strings", "--keep"}, "--keep"},
      {{"strings", "--bundle"}, "--bundle"},
      {{"strings", "--ui", "script"}, "--ui"},
      {{"strings", "extra"}, "extra"},
      {{"resolve", "extra"}, "extra"},
      {{"resolve", "--target"}, "--target"},
      {{"resolve", "--format"}, "--format"},
      {{"resolve", "--format", "xml"}, "xml"},
      {{"resolve", "--target", ""}, "--target"},
      {{"resolve", "--target", "/a", "--target", "/b"}, "--target"},
      {{"place"}, "SOURCE"},
      {{"place", "--target", "/v"}, "SOURCE"},
      {{"place", "--into"}, "--into"},
      {{"place", "--into", "", "a"}, "--into"},
      {{"place", "--into", "../up", "a"}, "../up"},
      {{"place", "--into", "Plug-Ins/./x", "a"}, "Plug-Ins/./x"},
      {{"place", "--into", "/abs", "a"}, "/abs"},
      {{"place", "--into", "a", "--into", "b", "c"}, "--into"},
      {{"place", "--other", "a"}, "--other"},
      // A search or a scan of nothing would read as a computer without copies.
      {{"run", "--ui", "script", "--search-root", missing}, missing},
      {{"run", "--ui", "script", "--search-root", file}, file},
      {{"run", "--ui", "script", "--search-root", folder, "--search-root", missing}, missing},
      {{"run", "--ui", "script", "--target", missing}, missing},
      {{"scan", missing}, missing},
      {{"scan", file}, file},
      {{"scan", "--", missing}, missing},
      {{"scan", "-"}, "\"-\""},
      {{"scan", "--depth", "-5", folder}, "-5"},
      {{"scan", "--depth", "-2147483648", folder}, "-2147483648"},
      {{"scan", "--depth", "2147483648", folder}, "2147483648"},
      {{"scan", "--depth", "1x", folder}, "1x"},
      {{"run", "--ui", "terminal"}, ""},  // standard input is no terminal here
      // A user interface and strings say a bundle that cannot be loaded the same way.
      {{"run", "--ui", "script", "--bundle", missing}, "\"" + missing + "\""},
      {{"strings", "--bundle", missing}, "\"" + missing + "\""},
  };
  for (const auto& [args, named] : cases) {
    // A demo must not build its computer for a command line it refuses.
    const ProgramRun ran = runInstallpane(args, "", {"TMPDIR=" + tree.path("tmp")});
    const std::string shown = ::testing::PrintToString(args);
    const bool isSubcommand = !args.empty() && args[0] != "help" && !args[0].starts_with("-");
    const std::string prefix = isSubcommand ? "installpane " + args[0] + ": " : "installpane: ";
    EXPECT_EQ(ran.exitCode, 2) << shown;
    EXPECT_EQ(ran.out, "") << shown;
    ASSERT_FALSE(ran.err.empty()) << shown;
    EXPECT_EQ(ran.err.rfind(prefix, 0), 0u) << shown << ": " << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << shown << ": " << ran.err;
    EXPECT_NE(ran.err.find(named), std::string::npos) << shown << ": " << ran.err;
    EXPECT_TRUE(std::filesystem::is_empty(tree.path("tmp"))) << shown;
  }
}

// "--" ends the options of every subcommand, also of those that take no operand; an option's value
// is taken as it stands, even one that starts with -.
TEST(CommandLine, TheDoubleDashAndValuesThatStartWithADash) {
  tests::BundleTree tree;
  tree.folder("-search");
  const ProgramRun resolved = runInstallpane({"resolve", "--target", tree.path("volume"), "--"});
  EXPECT_EQ(resolved.exitCode, 1) << resolved.err;  // no link there: not trusted, no usage error
  EXPECT_EQ(resolved.err.rfind("installpane resolve: ", 0), 0u) << resolved.err;

  const ProgramRun run =
      runProgram("/bin/sh",
                 {"-c", "cd \"$1\" && exec \"$0\" run --ui script --search-root -search --log - --",
                  INSTALLPANE_PATH, tree.path("")},
                 "state\n");
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_EQ(answerLines(run.out).size(), 1u) << run.out;

  const ProgramRun names = runInstallpane({"display-name", "-", "--", "-x"});
  EXPECT_EQ(names.exitCode, 0) << names.err;
  const std::vector<nlohmann::ordered_json> shown = answerLines(names.out);
  ASSERT_EQ(shown.size(), 1u) << names.out;
  EXPECT_EQ(shown[0]["names"], nlohmann::ordered_json::array({"-", "-x"}));
}

// A demo computer that cannot be made is a run that cannot start, not output left unwritten.
TEST(CommandLine, ADemoWithoutATemporaryFolderSaysSoWithStatus2) {
  tests::BundleTree tree;
  const ProgramRun ran =
      runInstallpane({"demo", "--ui", "script"}, "", {"TMPDIR=" + tree.path("missing")});
  EXPECT_EQ(ran.exitCode, 2) << ran.err;
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err.rfind("installpane demo: ", 0), 0u) << ran.err;
  EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
  EXPECT_FALSE(std::filesystem::exists(tree.path("missing")));
}

// What is refused above is a mistake, not a kind of folder: a link to a folder is one, and a depth
// of 0 searches none further down.
TEST(CommandLine, AFolderThroughALinkAndADepthOf0AreFine) {
  tests::BundleTree tree;
  tree.bundle("folder/InDesign.app").link("link", "folder");
  const ProgramRun ran =
      runInstallpane({"run", "--ui", "script", "--search-root", tree.path("link")}, "enter\n");
  EXPECT_EQ(ran.exitCode, 3) << ran.err;
  const std::vector<nlohmann::ordered_json> answers = answerLines(ran.out);
  ASSERT_EQ(answers.size(), 1u) << ran.out;
  EXPECT_EQ(answers[0]["items"].size(), 1u) << ran.out;

  const ProgramRun scan = runInstallpane({"scan", "--depth", "0", tree.path("link")});
  EXPECT_EQ(scan.exitCode, 0) << scan.err;
  const std::vector<nlohmann::ordered_json> scanned = answerLines(scan.out);
  ASSERT_EQ(scanned.size(), 1u) << scan.out;
  EXPECT_EQ(scanned[0]["depth"], 0);
  EXPECT_EQ(scanned[0]["installations"].size(), 1u) << scan.out;
}

// installpane with args as the automation or a pipeline meets it, the NAME=VALUE entries of
// environment added to the test's own.
process_run::Result runWith(const Strings& args, process_run::Options options,
                            const Strings& environment = {}) {
  return process_run::run(INSTALLPANE_PATH, args, options.withSet(environment));
}

TEST(UnwrittenOutput, SaysSoInOneLineAndGives1) {
  tests::BundleTree tree;
  tree.bundle("Applications/InDesign.app");
  const std::vector<Strings> commands = {
      {"facts", tree.path("Applications/InDesign.app")},
      {"scan", tree.path("Applications")},
      {"display-name", "A"},
      {"strings"},
      {"--help"},
      {"--version"},
      {"run", "--ui", "script", "--search-root", tree.path("Applications")},
  };
  const struct {
    process_run::Output output;
    const char* shown;
  } outputs[] = {{process_run::Output::file("/dev/full"), " >/dev/full"},
                 {process_run::Output::closed(), " >&-"}};
  for (const auto& output : outputs) {
    for (const Strings& args : commands) {
      const std::string shown = ::testing::PrintToString(args) + output.shown;
      const process_run::Result ended =
          runWith(args, process_run::Options()
                            .withOutput(output.output)
                            .withInput(process_run::Input::bytes("title\nstate\n")));
      EXPECT_EQ(ended.exitCode, 1) << shown << ": " << process_run::describe(ended);
      const std::string prefix =
          args[0].starts_with("-") ? "installpane: " : "installpane " + args[0] + ": ";
      EXPECT_EQ(ended.err.find(prefix + "cannot write the output"), 0u) << shown << ended.err;
      EXPECT_EQ(ended.err.find('\n'), ended.err.size() - 1) << shown << ": " << ended.err;
    }
  }
}

// A line of many megabytes costs no more memory than a short one, gets one short answer, and the
// session goes on; so does one that never ends.
TEST(AutomationInput, ALineOverTheLimitGetsOneErrorAndIsOtherwiseIgnored) {
  tests::BundleTree tree;
  tree.folder("search");
  const Strings args = {"run", "--ui", "script", "--search-root", tree.path("search")};
  constexpr std::size_t kHuge = std::size_t{64} << 20;
  // Made as the program reads it, so that the test holds no such line when it starts the program.
  const auto hugeLine = [](bool newline) {
    return process_run::Input::made(
        [newline, put = std::size_t{0}, piece = std::string()]() mutable -> std::string_view {
          if (put == 0) return put += 1, "type ";
          if (piece.empty()) piece.assign(std::size_t{1} << 20, 'x');
          if (put <= kHuge) return put += piece.size(), piece;
          if (put == kHuge + 1 && newline) return put += 1, "\nstate\n";
          return "";
        });
  };
  const auto fed = [&](process_run::Input input) {
    return runWith(args, process_run::Options().withInput(std::move(input)));
  };

  // Each input ends before the summary: a cancelled run, not a failed one.
  const process_run::Result small = fed(process_run::Input::bytes("type x\nstate\n"));
  const process_run::Result ended = fed(hugeLine(true));
  const process_run::Result endless = fed(hugeLine(false));
  ASSERT_EQ(small.exitCode, 3) << small.err;
  for (const process_run::Result* run : {&ended, &endless}) {
    EXPECT_EQ(run->exitCode, 3) << process_run::describe(*run) << run->err;
    EXPECT_LT(run->peakKiB, small.peakKiB + 4096) << "KiB at peak, against " << small.peakKiB;
    EXPECT_LT(run->out.size(), small.out.size() + 1024);
  }

  // What the answers say, from a line just over the limit.
  const std::string over(64 * 1024 + 1, 'y');
  const ProgramRun ran = runInstallpane(args, "type " + over + "\nstate\n" + over);
  const std::vector<nlohmann::ordered_json> answers = answerLines(ran.out);
  ASSERT_EQ(answers.size(), 3u) << ran.out.substr(0, 500);
  EXPECT_EQ(answers[0]["ok"], false);
  EXPECT_EQ(answers[0]["error"], "line longer than 65536 bytes");
  EXPECT_LT(answers[0]["cmd"].get<std::string>().size(), 100u);
  EXPECT_EQ(answers[1]["cmd"], "state");
  EXPECT_EQ(answers[1]["ok"], true);
  EXPECT_EQ(answers[1]["comboText"], "");
  EXPECT_EQ(answers[2]["error"], "line longer than 65536 bytes");
  // A line of exactly the limit is still a command.
  const std::string atLimit = "type " + std::string(64 * 1024 - 5, 'z');
  const std::vector<nlohmann::ordered_json> kept =
      answerLines(runInstallpane(args, atLimit + "\n").out);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]["ok"], true);
  EXPECT_EQ(kept[0]["comboText"].get<std::string>().size(), 64 * 1024 - 5);
}

// A signal while the automation interface waits for its next line ends the run with 128 and the
// signal's number, after the answers already given.
TEST(Interruption, EndsTheAutomationWith128AndTheSignal) {
  tests::BundleTree tree;
  tree.folder("search");
  const Strings args = {"run", "--ui", "script", "--search-root", tree.path("search")};
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    // Once the answer came; the input stays open, so that the program waits for its next line.
    const process_run::Result ended = runWith(
        args, process_run::Options()
                  .withInput(process_run::Input::bytes("title\n").keptOpen())
                  .withSignal(process_run::Signal{number, std::chrono::milliseconds(300), "\n"}));
    EXPECT_EQ(ended.exitCode, 128 + number)
        << number << ": " << process_run::describe(ended) << ended.err;
    EXPECT_GT(ended.out.size(), 0u) << "the answer to title";
  }
}

// A reader that goes away (a pipe into head) ends the run with 141, as a shell reports SIGPIPE,
// and the demo still takes its demo computer away unless it is to keep it.
TEST(Interruption, AReaderThatGoesAwayEndsTheRunWith141AndTheDemoLeavesNothing) {
  tests::BundleTree tree;
  tree.folder("search");
  std::string states;
  for (int i = 0; i < 1000; ++i) states += "state\n";
  const struct {
    Strings args;
    std::string input;
  } cases[] = {
      {{"demo"}, ""},
      {{"demo", "--keep"}, ""},
      {{"run", "--ui", "script", "--search-root", tree.path("search")}, states},
  };
  int run = 0;
  for (const auto& c : cases) {
    const Strings& args = c.args;
    const std::string shown = ::testing::PrintToString(args);
    const std::string tmp = "tmp" + std::to_string(++run);
    tree.folder(tmp);
    // The reader is gone before the first line comes: the demo's whole output fits into a pipe,
    // so a reader that took some first could be outrun by a program that had written it all.
    const process_run::Result ended = runWith(
        args,
        process_run::Options().withInput(process_run::Input::bytes(c.input)).withOutputUpTo(0),
        {"TMPDIR=" + tree.path(tmp)});
    EXPECT_EQ(ended.exitCode, 141) << shown << ": " << process_run::describe(ended) << ended.err;
    const bool kept = args.back() == "--keep";
    const auto entries = std::filesystem::directory_iterator(tree.path(tmp));
    EXPECT_EQ(std::distance(begin(entries), end(entries)), kept ? 1 : 0) << shown;
    // A kept one is said where it is, on the output that is still there.
    if (kept) {
      EXPECT_NE(ended.err.find("The demo computer stays in "), std::string::npos) << shown;
    }
  }
}

}  // namespace
}  // namespace host_tests
