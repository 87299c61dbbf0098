// installpane place over volumes that a real hand-off made: what it puts into the trusted folder,
// and what it refuses where links, strange sources or a full disk would have it write elsewhere or
// leave half a file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/host/script_run.h"
#include "tests/platform/scratch_folders.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

constexpr uid_t kAttacker = 65534;  // nobody

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat statOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) info.st_mode = 0;
  return info;
}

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
  EXPECT_EQ(contents(more + "/Example.pln"), "plug-in");
  EXPECT_EQ(contents(more + "/Example.plugin/Contents/Resources/strings"), "strings");
  // Whatever the umask: folders 0755, files 0644, programs 0755.
  for (const std::string& folder : {plugIns(), more, more + "/Example.plugin/Contents/Resources"}) {
    EXPECT_EQ(statOf(folder).st_mode & 07777, 0755u) << folder;
  }
  EXPECT_EQ(statOf(more + "/Example.pln").st_mode & 07777, 0644u);
  EXPECT_EQ(statOf(more + "/tool").st_mode & 07777, 0755u);
  EXPECT_EQ(leftovers(handed()), std::vector<std::string>{});
}

TEST_F(Place, ReplacesAFileInOneStepAndMergesIntoAFolder) {
  handOff();
  tree.file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Example.pln", "old")
      .file("volume/Applications/" + profile::keyword() + "/Plug-Ins/Example.plugin/Keep", "kept");
  const std::string placedFile = plugIns() + "/Example.pln";
  // A reader holding the old file keeps reading the old file: it is replaced, not rewritten.
  std::ifstream reader(placedFile, std::ios::binary);
  const ino_t before = statOf(placedFile).st_ino;

  const ProgramRun ran =
      place({"--into", "Plug-Ins", "--", payload("Example.pln"), payload("Example.plugin")});
  ASSERT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(contents(placedFile), "plug-in");
  EXPECT_NE(statOf(placedFile).st_ino, before);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old");
  EXPECT_EQ(contents(plugIns() + "/Example.plugin/Keep"), "kept");
  EXPECT_EQ(contents(plugIns() + "/Example.plugin/Contents/Info.plist"), "info");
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
  EXPECT_EQ(statOf(tree.path("elsewhere/x")).st_mode & 07777, 0755u) << "nor is it changed";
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

// Whatever stops the copy, the destination holds the old file or none, and no temporary stays.
void expectNothingHalfWritten(const ProgramRun& ran, const std::string& folder,
                              const std::string& destination, const std::string& before) {
  EXPECT_EQ(ran.exitCode, 1) << ran.err;
  EXPECT_NE(ran.err.find("cannot write \"" + destination + "\": "), std::string::npos) << ran.err;
  EXPECT_EQ(contents(destination), before);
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

}  // namespace
}  // namespace host_tests
