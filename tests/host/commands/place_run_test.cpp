// installpane place over volumes that a real hand-off made: what it puts into the trusted folder,
// and what it refuses where links, strange sources or a full disk would have it write elsewhere or
// leave half a file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/script_run.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/entry_facts.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

constexpr uid_t kAttacker = 65534;  // nobody

// The names in folder that a placing left behind under a temporary name.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".installpane-", 0) == 0) names.push_back(entry.path().string());
  }
  return names;
}

class Place : public ScriptRun {
 public:
  using ScriptRun::tree;

  Place() {
    tree.bundle("volume/Applications/" + profile::keyword() + "/InDesign.app");
    // The payload: a file plug-in, a program, and a folder plug-in with a folder in it.
    tree.file("payload/Example.pln", "plug-in")
        .file("payload/tool", "#!/bin/sh\n")
        .file("payload/Example.plugin/Contents/Info.plist", "info")
        .file("payload/Example.plugin/Contents/Resources/strings", "strings");
    ::chmod(tree.path("payload/tool").c_str(), 0700);
    tree.folder("elsewhere");
  }

  void handOff() {
    const Answer left = run({"enter", "forward"}).back();
    ASSERT_EQ(left["result"], true);
  }

  std::string handed() const { return tree.path("volume/Applications/" + profile::keyword()); }
  std::string plugIns() const { return handed() + "/Plug-Ins"; }
  std::string link() const { return tree.path("volume" + profile::linkTail()); }
  std::string payload(const std::string& name) const { return tree.path("payload/" + name); }

  // installpane place as a shell with umask 077 would run it.
  ProgramRun place(const std::vector<std::string>& args, const std::string& limits = "") const {
    std::vector<std::string> all{"-c",
                                 "umask 077; " + limits + " exec \"$0\" \"$@\"",
                                 INSTALLPANE_PATH,
                                 "place",
                                 "--target",
                                 volume()};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram("/bin/sh", all);
  }
};

TEST_F(Place, CopiesFilesAndFolderPlugInsWithModesOfTheirOwn) {
  handOff();
  const ProgramRun ran = place({"--into", "Plug-Ins/More", payload("Example.pln"),
                                payload("Example.plugin/"), payload("tool")});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::string more = plugIns() + "/More";
  EXPECT_EQ(ran.out, "placed \"" + plugIns() + "\"\nplaced \"" + more + "\"\nplaced \"" + more +
                         "/Example.pln\"\nplaced \"" + more + "/Example.plugin\"\nplaced \"" +
                         more + "/Example.plugin/Contents\"\nplaced \"" + more +
                         "/Example.plugin/Contents/Info.plist\"\nplaced \"" + more +
                         "/Example.plugin/Contents/Resources\"\nplaced \"" + more +
                         "/Example.plugin/Contents/Resources/strings\"\nplaced \"" + more +
                         "/tool\"\n");
  EXPECT_EQ(tests::fileContents(more + "/Example.pln"), "plug-in");
  EXPECT_EQ(tests::fileContents(more + "/Example.plugin/Contents/Resources/strings"), "strings");
  // Whatever the umask: folders 0755, files 0644, programs 0755.
  for (const std::string& folder : {plugIns(), more, more + "/Example.plugin/Contents/Resources"}) {
    EXPECT_EQ(tests::entryStat(folder).st_mode & 07777, 0755u) << folder;
  }
  EXPECT_EQ(tests::entryStat(more + "/Example.pln").st_mode & 07777, 0644u);
  EXPECT_EQ(tests::entryStat(more + "/tool").st_mode & 07777, 0755u);
  EXPECT_EQ(leftovers(handed()), std::vector<std::string>{});
}

// A script's target reads as resolve reads it, whatever folder the script runs from and however it
// writes the volume.
TEST_F(Place, ARelativeTargetIsTheVolumeResolveNames) {
  handOff();
  tree.link("v", "volume");
  const struct {
    const char* from;
    const char* target;
    int exitCode;
    std::string err;
  } cases[] = {
      {"", "volume", 0, ""},
      {"volume", ".", 0, ""},
      {"", "v", 0, ""},
      {"elsewhere", "../v/../volume/", 0, ""},
      {"elsewhere", "volume", 1, "installpane place: not trusted: the volume is not a folder\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.target);
    const ProgramRun ran = runProgram(
        "/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" place --target \"$2\" --into Plug-Ins \"$3\"",
                    tree.path(c.from), INSTALLPANE_PATH, c.target, payload("Example.pln")});
    EXPECT_EQ(ran.exitCode, c.exitCode);
    EXPECT_EQ(ran.err, c.err);
    EXPECT_EQ(ran.out.ends_with("placed \"" + plugIns() + "/Example.pln\"\n"), c.exitCode == 0)
        << ran.out;
  }
}

TEST_F(Place, ReplacesAFileInOneStepAndMergesIntoAFolder) {
  handOff();
  tree.file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Example.pln", "old")
      .file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Example.plugin/Keep", "kept");
  const std::string placedFile = plugIns() + "/Example.pln";
  // A reader holding the old file keeps reading the old file: it is replaced, not rewritten.
  std::ifstream reader(placedFile, std::ios::binary);
  const ino_t before = tests::entryStat(placedFile).st_ino;

  const ProgramRun ran =
      place({"--into", "Plug-Ins", "--", payload("Example.pln"), payload("Example.plugin")});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(tests::fileContents(placedFile), "plug-in");
  EXPECT_NE(tests::entryStat(placedFile).st_ino, before);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
  EXPECT_EQ(tests::fileContents(plugIns() + "/Example.plugin/Keep"), "kept");
  EXPECT_EQ(tests::fileContents(plugIns() + "/Example.plugin/Contents/Info.plist"), "info");
}

struct LinkCase {
  const char* name;
  const char* linkAt;  // below the installation folder; it points into "elsewhere"
  const char* into;
  const char* source;
  const char* refused;                // the entry refused, below the installation folder
  const char* placedFirst = nullptr;  // what was placed before, and said so
};

class PlaceThroughLinks : public Place, public ::testing::WithParamInterface<LinkCase> {};

// A link wherever place would go down or write is refused, and nothing is written where it leads.
TEST_P(PlaceThroughLinks, RefusesTheLinkAndWritesNothingWhereItLeads) {
  const LinkCase& c = GetParam();
  handOff();
  tree.folder("volume/Applications/" + profile::keyword() + "/Plug-Ins/Example.plugin");
  tree.link(std::string("volume/Applications/" + profile::keyword() + "/") + c.linkAt,
            tree.path("elsewhere/x"));
  tree.folder("elsewhere/x");

  const ProgramRun ran = place({"--into", c.into, payload(c.source)});
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane place: \"" + handed() + "/" + c.refused + "\" is a symbolic link\n");
  EXPECT_EQ(ran.out, c.placedFirst ? "placed \"" + handed() + "/" + c.placedFirst + "\"\n" : "");
  std::error_code ignored;
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("elsewhere/x"), ignored))
      << "nothing goes where the link leads";
  EXPECT_EQ(tests::entryStat(tree.path("elsewhere/x")).st_mode & 07777, 0755u)
      << "nor is it changed";
  EXPECT_EQ(leftovers(handed()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlaceThroughLinks,
    ::testing::Values(
        LinkCase{"TheFolderToGoInto", "Plug-Ins/In", "Plug-Ins/In", "Example.pln", "Plug-Ins/In"},
        LinkCase{"AFolderOnTheWayIn", "Plug-Ins/In", "Plug-Ins/In/Deeper", "Example.pln",
                 "Plug-Ins/In"},
        LinkCase{"TheFileToReplace", "Plug-Ins/Example.pln", "Plug-Ins", "Example.pln",
                 "Plug-Ins/Example.pln"},
        LinkCase{"AFolderOfAFolderPlugIn", "Plug-Ins/Example.plugin/Contents", "Plug-Ins",
                 "Example.plugin", "Plug-Ins/Example.plugin/Contents", "Plug-Ins/Example.plugin"}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(Place, ASourceThatIsNoFileNorFolderPlacesNothing) {
  handOff();
  tree.fifo("payload/pipe");
  tree.link("payload/Linked.plugin/Contents", payload("Example.plugin/Contents"));
  struct Case {
    std::string source;
    std::string err;
  };
  for (const Case& c :
       {Case{payload("pipe"), "\"" + payload("pipe") + "\" is neither a file nor a folder"},
        Case{payload("Linked.plugin"),
             "\"" + payload("Linked.plugin/Contents") + "\" is neither a file nor a folder"},
        Case{payload("missing"),
             "cannot read \"" + payload("missing") + "\": No such file or directory"}}) {
    // The good source first: a wrong one after it still places nothing.
    const ProgramRun ran = place({"--into", "Plug-Ins", payload("Example.pln"), c.source});
    EXPECT_EQ(ran.exitCode, 1) << c.source;
    EXPECT_EQ(ran.err, "installpane place: " + c.err + "\n");
    EXPECT_EQ(ran.out, "");
    EXPECT_FALSE(std::filesystem::exists(plugIns())) << c.source;
  }
}

// The reasons are the catalogue's, as the rest of the line is.
TEST_F(Place, SaysWhyInTheUsersLanguage) {
  handOff();
  tree.fifo("payload/pipe");
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("pipe")}, "LANGUAGE=de");
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err, "installpane place: \"" + payload("pipe") +
                         "\" ist weder eine Datei noch ein Ordner\n");
}

TEST_F(Place, AnUntrustedHandOffPlacesNothing) {
  handOff();
  ::chmod(handed().c_str(), 0777);
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Example.pln")});
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane place: not trusted: a folder on the target's way is writable by others "
            "and not sticky: \"" +
                handed() + "\"\n");
  EXPECT_EQ(ran.out, "");
  EXPECT_FALSE(std::filesystem::exists(plugIns()));
}

TEST_F(Place, AFolderBelowThatAnotherUserOwnsIsNotWrittenInto) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  handOff();
  tree.folder("volume/Applications/" + profile::keyword() + "/Plug-Ins");
  ASSERT_EQ(::chown(plugIns().c_str(), kAttacker, kAttacker), 0);
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Example.pln")});
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane place: a folder on the target's way is owned by another user: \"" +
                plugIns() + "\"; its owner is \"nobody\" (uid 65534): if they ran the wizard, " +
                "name them with --user 65534\n");
  EXPECT_FALSE(std::filesystem::exists(plugIns() + "/Example.pln"));
}

// The same rule for whoever runs place: a folder below that others may write is refused too.
TEST_F(Place, AFolderBelowThatOthersMayWriteIsNotWrittenInto) {
  handOff();
  tree.folder("volume/Applications/" + profile::keyword() + "/Plug-Ins");
  ASSERT_EQ(::chmod(plugIns().c_str(), 0777), 0);
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Example.pln")});
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane place: a folder on the target's way is writable by others and not "
            "sticky: \"" +
                plugIns() + "\"\n");
  EXPECT_EQ(ran.out, "");
  EXPECT_FALSE(std::filesystem::exists(plugIns() + "/Example.pln"));
}

// Whatever stops the copy, the destination holds the old file or none, and no temporary stays.
void expectNothingHalfWritten(const ProgramRun& ran, const std::string& folder,
                              const std::string& destination, const std::string& before) {
  EXPECT_EQ(ran.exitCode, 1) << ran.err;
  EXPECT_NE(ran.err.find("cannot write \"" + destination + "\": "), std::string::npos) << ran.err;
  EXPECT_EQ(tests::fileContents(destination), before);
  EXPECT_EQ(leftovers(folder), std::vector<std::string>{});
}

TEST_F(Place, AFileTooLargeToWriteLeavesTheOldOne) {
  handOff();
  tree.file("payload/Large.pln", std::string(64 * 1024, 'x'))
      .file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Large.pln", "old");
  // A file size limit of 8 KiB stands in for a full disk where no file system can be mounted.
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Large.pln")}, "ulimit -f 16;");
  expectNothingHalfWritten(ran, handed(), plugIns() + "/Large.pln", "old");
  EXPECT_NE(ran.err.find("File too large"), std::string::npos) << ran.err;
}

TEST_F(Place, AFullFileSystemLeavesNothingHalfWritten) {
  scratch::ScratchMount small("tmpfs", "size=64k,mode=0755");
  if (!small.mounted()) GTEST_SKIP() << small.reason();
  handOff();
  tree.bundle("volume/Applications/" + profile::keyword() + "/InDesign.app");
  std::filesystem::create_directories(small / profile::keyword() + "/InDesign.app/Contents");
  std::filesystem::copy_file(handed() + "/InDesign.app/Contents/Info.plist",
                             small / profile::keyword() + "/InDesign.app/Contents/Info.plist");
  std::filesystem::create_directories(small / profile::keyword() + "/Plug-Ins");
  scratch::writeFile(small / profile::keyword() + "/Plug-Ins/Large.pln", "old");
  ::unlink(link().c_str());
  ASSERT_EQ(::symlink((small / profile::keyword()).c_str(), link().c_str()), 0);
  tree.file("payload/Large.pln", std::string(256 * 1024, 'x'));

  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Large.pln")});
  expectNothingHalfWritten(ran, small / profile::keyword(),
                           small / profile::keyword() + "/Plug-Ins/Large.pln", "old");
  EXPECT_NE(ran.err.find("No space left on device"), std::string::npos) << ran.err;
}

// A place of a large file held still (SIGSTOP) once its temporary is in the folder, so that what
// the test sends meanwhile reaches it in the middle of the copy, however fast the disk.
class PlaceStopped : public Place {
 protected:
  PlaceStopped() {
    handOff();
    tree.file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Large.pln", "old");
    tree.file("payload/Large.pln", "");
    // Sparse: the source costs nothing, the copy 32 MiB.
    std::filesystem::resize_file(payload("Large.pln"), kLarge);
  }

  static constexpr std::uintmax_t kLarge = 32 << 20;

  // Starts place and stops it once its temporary is there; false when it ended before.
  bool startAndStop() {
    placing.emplace(INSTALLPANE_PATH,
                    std::vector<std::string>{"place", "--target", volume(), "--into", "Plug-Ins",
                                             payload("Large.pln")});
    while (leftovers(plugIns()).empty()) {
      if (!placing->running()) return false;
      ::usleep(100);
    }
    ::kill(placing->pid(), SIGSTOP);
    return !leftovers(plugIns()).empty();
  }

  std::string destination() const { return plugIns() + "/Large.pln"; }

  std::optional<process_run::Session> placing;
};

struct Burst {
  const char* name;
  std::vector<int> whileStopped;  // sent while place is held still, then it goes on
  std::vector<int> once;          // sent as fast as can be once it goes on
};

class PlaceInterrupted : public PlaceStopped, public ::testing::WithParamInterface<Burst> {};

// However many signals come, in whatever mix, the copy stops, its temporary goes, the old file
// stays (or the whole new one, when the rename had begun), and the run says so with the status of
// the signal it heard first: of those that reach it together, the kernel hands the handler one
// after another in an order of its own.
TEST_P(PlaceInterrupted, LeavesNoTemporaryAndSaysSo) {
  const Burst& burst = GetParam();
  ASSERT_TRUE(startAndStop()) << "the copy ended before it could be held still";
  for (const int number : burst.whileStopped) ::kill(placing->pid(), number);
  ::kill(placing->pid(), SIGCONT);
  for (const int number : burst.once) ::kill(placing->pid(), number);
  const process_run::Result ended = placing->finish();

  std::vector<int> statuses;
  for (const std::vector<int>* sent : {&burst.whileStopped, &burst.once}) {
    for (const int number : *sent) statuses.push_back(128 + number);
  }
  EXPECT_NE(std::find(statuses.begin(), statuses.end(), ended.exitCode), statuses.end())
      << process_run::describe(ended) << ended.err;
  EXPECT_EQ(leftovers(handed()), std::vector<std::string>{});
  const bool old = tests::fileContents(destination()) == "old";
  EXPECT_TRUE(old || tests::entryStat(destination()).st_size == static_cast<off_t>(kLarge));
  const std::string cut =
      "installpane place: cannot write \"" + destination() + "\": interrupted\n";
  EXPECT_TRUE(old ? ended.err == cut
                  : ended.err.starts_with("installpane place: interrupted by SIG"))
      << ended.err;
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, PlaceInterrupted,
    ::testing::Values(Burst{"TermAndInt", {SIGTERM, SIGINT}, {}},
                      Burst{"ThreeHangUps", {SIGHUP}, {SIGHUP, SIGHUP}},
                      Burst{"IntTermHupAndAClosedPipe", {SIGINT}, {SIGTERM, SIGHUP, SIGPIPE}}),
    [](const ::testing::TestParamInfo<Burst>& info) { return info.param.name; });

// A placing killed outright leaves its temporary; the next placing into that folder takes it away.
TEST_F(PlaceStopped, ThePlacingAfterAKillRemovesWhatItLeft) {
  ASSERT_TRUE(startAndStop()) << "the copy ended before it could be held still";
  ::kill(placing->pid(), SIGKILL);
  const process_run::Result killed = placing->finish();
  ASSERT_EQ(killed.signal, SIGKILL);
  ASSERT_EQ(leftovers(handed()).size(), 1u) << "the kill left no temporary to clean";

  tree.file("payload/Example.pln", "plug-in");
  const ProgramRun ran = place({"--into", "Plug-Ins", payload("Example.pln")});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(leftovers(handed()), std::vector<std::string>{});
  EXPECT_EQ(tests::fileContents(destination()), "old");
  EXPECT_EQ(tests::fileContents(plugIns() + "/Example.pln"), "plug-in");
}

}  // namespace
}  // namespace host_tests
