// installpane resolve and the example post-install script over volumes that a real hand-off made,
// then changed the way a careless or hostile user of the machine could change them.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "tests/host/script_run.h"
#include "tests/platform/child_process.h"
#include "tests/support/entry_facts.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

constexpr uid_t kAttacker = process_run::kNobody;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a refusal adds about an entry of the attacker's: whose it is, and how root would name them
// were they the person who ran the wizard.
std::string attackersEntry() {
  const std::string uid = std::to_string(kAttacker);
  return "; its owner is \"nobody\" (uid " + uid +
         "): if they ran the wizard, name them with --user " + uid;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Runs act in a child that has given up root for the attacker's rights; true when act succeeded.
bool asAttacker(const std::function<bool()>& act) {
  const process_run::Result ran = process_run::runInChild(
      [&] {
        if (!act()) ::_exit(1);
      },
      process_run::Options().withUser(kAttacker));
  return ran.exitCode == 0;
}

// The table's changes are plain functions of the fixture, so all of it is public.
class Resolve : public ScriptRun {
 public:
  using ScriptRun::applications;
  using ScriptRun::tree;
  using ScriptRun::volume;

  Resolve() {
    tree.bundle("volume/Applications/" + profile::keyword() + "/InDesign.app");
    // What the attacker would have the installation use: a copy that passes the browse test.
    tree.bundle("attacker/Fake/InDesign.app");
  }

  // The pane's own hand-off, going forward with the one installation found.
  void handOff() {
    const Answer left = run({"enter", "forward"}).back();
    ASSERT_EQ(left["result"], true);
    ASSERT_EQ(left["link"], handed());
  }

  std::string handed() const { return tree.path("volume/Applications/" + profile::keyword()); }
  std::string fake() const { return tree.path("attacker/Fake"); }
  std::string temporary() const { return volume() + "/private/tmp"; }
  std::string link() const { return temporary() + "/" + profile::className(); }

  // Replaces the link with one of root's own to target.
  void relink(const std::string& target) {
    ::unlink(link().c_str());
    ASSERT_EQ(::symlink(target.c_str(), link().c_str()), 0);
    linkedTo = target;
  }

  // The entry at below, inside the handed folder, becomes the attacker's.
  void giveToAttacker(const std::string& below) {
    ASSERT_EQ(::lchown((handed() + "/" + below).c_str(), kAttacker, kAttacker), 0);
  }

  // The attacker's folder and what is in it belong to the attacker, and the attacker may reach it.
  void giveTheAttackerItsFolder() {
    ::chmod(tree.root().c_str(), 0755);
    for (const char* relative : {"attacker", "attacker/Fake", "attacker/Fake/InDesign.app"}) {
      ASSERT_EQ(::lchown(tree.path(relative).c_str(), kAttacker, kAttacker), 0);
    }
  }

  ProgramRun resolve(const std::string& format = "json") const {
    return runInstallpane({"resolve", "--target", volume(), "--format", format});
  }

  // The example script, installing a plug-in file into whatever resolve hands it.
  ProgramRun postInstall() {
    tree.file("plugin/Example.pln", "plug-in");
    return runProgram("/bin/sh",
                      {EXAMPLES_DIR "/post_install.sh", volume(), tree.path("plugin/Example.pln")},
                      "", {std::string("INSTALLPANE=") + INSTALLPANE_PATH});
  }

  std::string linkedTo = handed();
};

enum class FolderShown { kNone, kLinked };

struct ResolveCase {
  const char* name;
  bool needsRoot;
  void (*change)(Resolve&);
  std::optional<std::string> reason;  // none when trusted
  FolderShown folder = FolderShown::kLinked;
  const char* installationName = "InDesign.app";
  // Below the tree: the entry on the target's way that the reason is about, when it names one.
  std::optional<std::string> at = std::nullopt;

  friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }
};

class ResolveTable : public Resolve, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveTable, AnswersWhetherTheLinkCanBeTrusted) {
  const ResolveCase& c = GetParam();
  if (c.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to give entries to another user";
  handOff();
  c.change(*this);

  const ProgramRun json = resolve();
  const std::vector<Answer> answers = answerLines(json.out);
  ASSERT_EQ(answers.size(), 1u) << json.out << json.err;
  const Answer& answer = answers[0];
  const bool trusted = !c.reason;
  EXPECT_EQ(json.exitCode, trusted ? 0 : 1);
  const std::string at = c.at ? tree.path(*c.at) : "";
  // An entry of someone not trusted is the attacker's here, and the line says whose it is.
  const bool namesTheOwner =
      !trusted && c.reason->find("owned by another user") != std::string::npos;
  EXPECT_EQ(json.err, trusted ? ""
                              : "installpane resolve: not trusted: " + *c.reason +
                                    (c.at ? ": \"" + at + "\"" : "") +
                                    (namesTheOwner ? attackersEntry() : "") + "\n");
  EXPECT_EQ(answer["link"], link());
  EXPECT_EQ(answer["folder"],
            c.folder == FolderShown::kLinked ? Answer(linkedTo) : Answer(nullptr));
  EXPECT_EQ(answer["trusted"], trusted);
  EXPECT_EQ(answer["reason"], trusted ? Answer(nullptr) : Answer(*c.reason));
  EXPECT_EQ(answer["at"], c.at ? Answer(at) : Answer(nullptr));
  const Answer installation{
      {"name", c.installationName}, {"identifier", profile::id()}, {"version", profile::version()}};
  EXPECT_EQ(answer["installation"], trusted ? installation : Answer(nullptr));

  const ProgramRun path = resolve("path");
  EXPECT_EQ(path.exitCode, json.exitCode);
  EXPECT_EQ(path.out, trusted ? linkedTo + "\n" : "") << "a script gets a folder only to trust";
  EXPECT_EQ(path.err, json.err);

  const ProgramRun script = postInstall();
  EXPECT_EQ(script.exitCode, trusted ? 0 : 1) << script.err;
  EXPECT_EQ(exists(linkedTo + "/Plug-Ins/Example.pln"), trusted);
  EXPECT_FALSE(exists(fake() + "/Plug-Ins")) << "nothing goes into the attacker's folder";
}

// Each row changes a good hand-off and says what resolve answers.
const ResolveCase kResolveCases[] = {
    {"GoodHandOff", false, [](Resolve&) {}, std::nullopt},
    {"TemporaryFolderOnlyItsOwnerWrites", false,
     [](Resolve& r) { ::chmod(r.temporary().c_str(), 0755); }, std::nullopt},
    {"NoLink", false, [](Resolve& r) { ::unlink(r.link().c_str()); }, "there is no hand-off link",
     FolderShown::kNone},
    {"LinkOfAnotherUser", true,
     [](Resolve& r) {
       r.relink(r.fake());
       ASSERT_EQ(::lchown(r.link().c_str(), kAttacker, kAttacker), 0);
     },
     "the hand-off link is owned by another user", FolderShown::kNone},
    {"RegularFileAtTheLinkPath", false,
     [](Resolve& r) {
       ::unlink(r.link().c_str());
       r.tree.file("volume" + profile::linkTail(), r.fake());
     },
     "the hand-off link is not a symbolic link", FolderShown::kNone},
    {"TemporaryFolderIsALink", false,
     [](Resolve& r) {
       ASSERT_EQ(::rename(r.temporary().c_str(), (r.volume() + "/private/t").c_str()), 0);
       ASSERT_EQ(::symlink("t", r.temporary().c_str()), 0);
     },
     "private/tmp is not a real folder", FolderShown::kNone},
    {"PrivateFolderIsALink", false,
     [](Resolve& r) {
       const std::string folder = r.volume() + "/private";
       ASSERT_EQ(::rename(folder.c_str(), (r.volume() + "/p").c_str()), 0);
       ASSERT_EQ(::symlink("p", folder.c_str()), 0);
     },
     "private is not a real folder", FolderShown::kNone},
    {"PrivateFolderMissing", false,
     [](Resolve& r) { std::filesystem::remove_all(r.volume() + "/private"); }, "private is missing",
     FolderShown::kNone},
    {"TemporaryFolderMissing", false,
     [](Resolve& r) { std::filesystem::remove_all(r.temporary()); }, "private/tmp is missing",
     FolderShown::kNone},
    {"PrivateFolderIsADanglingLink", false,
     [](Resolve& r) {
       const std::string folder = r.volume() + "/private";
       std::filesystem::remove_all(folder);
       ASSERT_EQ(::symlink("gone", folder.c_str()), 0);
     },
     "private is not a real folder", FolderShown::kNone},
    {"FileWherePrivateGoes", false,
     [](Resolve& r) {
       const std::string folder = r.volume() + "/private";
       std::filesystem::remove_all(folder);
       r.tree.file("volume/private", "");
     },
     "private is not a real folder", FolderShown::kNone},
    {"TemporaryFolderWorldWritableNotSticky", false,
     [](Resolve& r) { ::chmod(r.temporary().c_str(), 0777); },
     "private/tmp is writable by others and not sticky", FolderShown::kNone},
    {"PrivateFolderWorldWritableNotSticky", false,
     [](Resolve& r) { ::chmod((r.volume() + "/private").c_str(), 0777); },
     "private is writable by others and not sticky", FolderShown::kNone},
    {"PrivateFolderOfAnotherUser", true,
     [](Resolve& r) {
       ASSERT_EQ(::chown((r.volume() + "/private").c_str(), kAttacker, kAttacker), 0);
     },
     "private is owned by another user", FolderShown::kNone},
    {"TemporaryFolderOfAnotherUser", true,
     [](Resolve& r) { ASSERT_EQ(::chown(r.temporary().c_str(), kAttacker, kAttacker), 0); },
     "private/tmp is owned by another user", FolderShown::kNone},
    {"RelativeTarget", false,
     [](Resolve& r) { r.relink("../../Applications/" + profile::keyword()); },
     "the link's target is not an absolute path"},
    {"MissingTarget", false, [](Resolve& r) { r.relink(r.volume() + "/Applications/Gone"); },
     "the link's target is not an existing folder", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/Gone"},
    {"TargetFolderOfAnotherUser", true,
     [](Resolve& r) { ASSERT_EQ(::chown(r.handed().c_str(), kAttacker, kAttacker), 0); },
     "a folder on the target's way is owned by another user", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/" + profile::keyword()},
    {"FolderAboveTheTargetOfAnotherUser", true,
     [](Resolve& r) { ASSERT_EQ(::chown(r.applications().c_str(), kAttacker, kAttacker), 0); },
     "a folder on the target's way is owned by another user", FolderShown::kLinked, "InDesign.app",
     "volume/Applications"},
    {"TargetFolderWritableByOthers", false, [](Resolve& r) { ::chmod(r.handed().c_str(), 0777); },
     "a folder on the target's way is writable by others and "
     "not sticky",
     FolderShown::kLinked, "InDesign.app", "volume/Applications/" + profile::keyword()},
    {"TargetFolderStickyAndWritableByOthers", false,
     [](Resolve& r) { ::chmod(r.handed().c_str(), 01777); }, std::nullopt},
    {"HardLinkOfTheLink", false,
     [](Resolve& r) { ASSERT_EQ(::link(r.link().c_str(), r.tree.path("second name").c_str()), 0); },
     "the hand-off link has more than one name", FolderShown::kNone},
    {"LinkOnTheWayTheKernelRuleFollows", false,
     [](Resolve& r) {
       // The user's own (root's, run as root) link in a
       // folder anyone may add to.
       r.tree.folder("volume/Shared");
       ::chmod(r.tree.path("volume/Shared").c_str(), 01777);
       r.tree.link("volume/Shared/Via", "../Applications/" + profile::keyword());
       r.relink(r.tree.path("volume/Shared/Via"));
     },
     std::nullopt},
    {"LinkOnTheWayOfAnotherUser", true,
     [](Resolve& r) {
       r.tree.link("volume/Via", r.handed());
       ASSERT_EQ(::lchown(r.tree.path("volume/Via").c_str(), kAttacker, kAttacker), 0);
       r.relink(r.tree.path("volume/Via"));
     },
     "a link on the target's way is owned by another user than "
     "its folder's",
     FolderShown::kLinked, "InDesign.app", "volume/Via"},
    {"LinkOfAnotherUserInAStickyFolder", true,
     [](Resolve& r) {
       r.tree.folder("volume/Shared");
       ::chmod(r.tree.path("volume/Shared").c_str(), 01777);
       r.tree.link("volume/Shared/Via", r.handed());
       ASSERT_EQ(::lchown(r.tree.path("volume/Shared/Via").c_str(), kAttacker, kAttacker), 0);
       r.relink(r.tree.path("volume/Shared/Via"));
     },
     "a link on the target's way is owned by another user than "
     "its folder's",
     FolderShown::kLinked, "InDesign.app", "volume/Shared/Via"},
    {"HardLinkOfALinkOnTheWay", false,
     [](Resolve& r) {
       r.tree.link("volume/Via", r.handed());
       ASSERT_EQ(::link(r.tree.path("volume/Via").c_str(), r.tree.path("volume/Also").c_str()), 0);
       r.relink(r.tree.path("volume/Via"));
     },
     "a link on the target's way has more than one name", FolderShown::kLinked, "InDesign.app",
     "volume/Via"},
    {"LinkLoopOnTheWay", false,
     [](Resolve& r) {
       r.tree.link("volume/Loop", "Loop");
       r.relink(r.tree.path("volume/Loop"));
     },
     "the target's way passes through more than 40 links", FolderShown::kLinked, "InDesign.app",
     "volume/Loop"},
    {"ParentOfALinkIsTheParentOfWhereItLeads", false,
     [](Resolve& r) {
       // As the kernel reads it: Fake/.., not the volume, then Applications.
       r.tree.link("volume/Via", r.fake());
       r.relink(r.tree.path("volume/Via/../Applications/" + profile::keyword()));
     },
     "the link's target is not an existing folder", FolderShown::kLinked, "InDesign.app",
     "attacker/Applications"},
    {"DotsAndSlashesInTheTarget", false,
     [](Resolve& r) {
       r.tree.folder("volume/Applications/Old");
       r.relink(r.volume() + "//Applications/./Old/../" + profile::keyword() + "/");
     },
     std::nullopt},
    {"TargetWithoutInstallation", false, [](Resolve& r) { r.relink(r.applications()); },
     "the folder holds no bundle with the identifier " + profile::id()},
    {"InstallationOnlyThroughALink", false,
     [](Resolve& r) {
       r.tree.link("volume/Linked/InDesign.app", r.handed() + "/InDesign.app");
       r.relink(r.tree.path("volume/Linked"));
     },
     "the folder holds no bundle with the identifier " + profile::id()},
    {"BundleOfAnUnsupportedVersion", false,
     [](Resolve& r) {
       r.tree.bundle("volume/Old/InDesign.app", {.version = profile::earlierVersion()});
       r.relink(r.tree.path("volume/Old"));
     },
     "the folder's " + profile::id() + " has no version from " + profile::lowestVersion() + " to " +
         profile::highestVersion()},
    {"FirstPassingBundleInByteOrder", false,
     [](Resolve& r) {
       r.tree.bundle("volume/Two/A.app", {.version = profile::laterVersion()})
           .bundle("volume/Two/B.app")
           .bundle("volume/Two/C.app");
       r.relink(r.tree.path("volume/Two"));
     },
     std::nullopt, FolderShown::kLinked, "B.app"},
    // Another user's copy in a folder anyone may add to, as /tmp: theirs to swap after root looked
    // at it.
    {"BundleOfAnotherUserInAStickyFolder", true,
     [](Resolve& r) {
       ::chmod(r.handed().c_str(), 01777);
       r.giveToAttacker("InDesign.app");
     },
     "the installation's bundle is owned by another user", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/" + profile::keyword() + "/InDesign.app"},
    {"BundleContentsOfAnotherUser", true,
     [](Resolve& r) { r.giveToAttacker("InDesign.app/Contents"); },
     "the installation's bundle is owned by another user", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/" + profile::keyword() + "/InDesign.app/Contents"},
    {"InfoPlistWritableByOthers", false,
     [](Resolve& r) { ::chmod((r.handed() + "/InDesign.app/Contents/Info.plist").c_str(), 0666); },
     "the installation's bundle is writable by others", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/" + profile::keyword() + "/InDesign.app/Contents/Info.plist"},
    {"InfoPlistALinkToAnotherUsersFile", true,
     [](Resolve& r) {
       const std::string info = r.handed() + "/InDesign.app/Contents/Info.plist";
       ASSERT_EQ(::rename(info.c_str(), r.tree.path("theirs").c_str()), 0);
       ASSERT_EQ(::chown(r.tree.path("theirs").c_str(), kAttacker, kAttacker), 0);
       ASSERT_EQ(::symlink(r.tree.path("theirs").c_str(), info.c_str()), 0);
     },
     "the installation's bundle is owned by another user", FolderShown::kLinked, "InDesign.app",
     "volume/Applications/" + profile::keyword() + "/InDesign.app/Contents/Info.plist"},
};

INSTANTIATE_TEST_SUITE_P(Volumes, ResolveTable, ::testing::ValuesIn(kResolveCases),
                         [](const ::testing::TestParamInfo<ResolveCase>& info) {
                           return info.param.name;
                         });

// The attacker runs with its own rights after the pane's hand-off: in a sticky folder it can
// neither remove nor replace root's link; in a folder open to all it can, and the folder is then
// refused before any link in it is read.
TEST_F(Resolve, AnAttackerReplacingTheLinkAfterTheHandOffIsNeverTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the attacker as another user";
  handOff();
  giveTheAttackerItsFolder();
  const std::string planted = tree.path("attacker/link");
  const auto replaceTheLink = [&] {
    return asAttacker([&] {
      ::unlink(planted.c_str());
      return ::symlink(fake().c_str(), planted.c_str()) == 0 &&
             (::rename(planted.c_str(), link().c_str()) == 0 ||
              (::unlink(link().c_str()) == 0 && ::symlink(fake().c_str(), link().c_str()) == 0));
    });
  };

  ASSERT_EQ(::chmod(temporary().c_str(), 01777), 0);
  EXPECT_FALSE(replaceTheLink()) << "the sticky bit keeps root's link";
  ProgramRun ran = resolve();
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(answerLines(ran.out).at(0)["folder"], handed());

  ASSERT_EQ(::chmod(temporary().c_str(), 0777), 0);
  ASSERT_TRUE(replaceTheLink()) << "without the sticky bit the attacker's link takes the name";
  struct stat replaced {};
  ASSERT_EQ(::lstat(link().c_str(), &replaced), 0);
  ASSERT_EQ(replaced.st_uid, kAttacker);
  ran = resolve();
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane resolve: not trusted: private/tmp is writable by others and not sticky\n");
  const Answer answer = answerLines(ran.out).at(0);
  EXPECT_EQ(answer["trusted"], false);
  EXPECT_EQ(answer["folder"], nullptr);
  EXPECT_EQ(resolve("path").out, "");
  EXPECT_EQ(postInstall().exitCode, 1);
  EXPECT_FALSE(exists(fake() + "/Plug-Ins"));

  // Made sticky again, the folder is trusted, and the attacker's link is what is refused.
  ASSERT_EQ(::chmod(temporary().c_str(), 01777), 0);
  ran = resolve();
  EXPECT_EQ(ran.err,
            "installpane resolve: not trusted: the hand-off link is owned by another user" +
                attackersEntry() + "\n");
  EXPECT_EQ(postInstall().exitCode, 1);
  EXPECT_FALSE(exists(fake() + "/Plug-Ins"));
}

// The hand-off names a folder inside another user's folder. That user swaps it for a link to a
// folder of its own, with a copy that passes the browse test and a Plug-Ins entry leading to a file
// only root may write: neither resolve nor the example script goes there.
TEST_F(Resolve, ASwappedFolderInAnotherUsersFolderIsNeverWrittenThrough) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the attacker as another user";
  handOff();
  tree.bundle("volume/Users/demo/Apps/InDesign.app");
  relink(tree.path("volume/Users/demo/Apps"));
  giveTheAttackerItsFolder();
  ::chmod(volume().c_str(), 0755);
  for (const char* relative : {"volume/Users", "volume/Users/demo"}) {
    ::chmod(tree.path(relative).c_str(), 0755);
  }
  ASSERT_EQ(::chown(tree.path("volume/Users/demo").c_str(), kAttacker, kAttacker), 0);
  tree.file("root-only", "root's");
  ::chmod(tree.path("root-only").c_str(), 0600);
  const std::string demo = tree.path("volume/Users/demo");
  ASSERT_TRUE(asAttacker([&] {
    return ::mkdir((fake() + "/Plug-Ins").c_str(), 0755) == 0 &&
           ::symlink(tree.path("root-only").c_str(), (fake() + "/Plug-Ins/Example.pln").c_str()) ==
               0 &&
           ::rename((demo + "/Apps").c_str(), (demo + "/Moved").c_str()) == 0 &&
           ::symlink(fake().c_str(), (demo + "/Apps").c_str()) == 0;
  }));

  const ProgramRun ran = resolve();
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err,
            "installpane resolve: not trusted: a folder on the target's way is owned by "
            "another user: \"" +
                demo + "\"" + attackersEntry() + "\n");
  const ProgramRun script = postInstall();
  EXPECT_EQ(script.exitCode, 1) << script.err;
  EXPECT_EQ(readFile(tree.path("root-only")), "root's");
  EXPECT_FALSE(exists(demo + "/Moved/Plug-Ins"));

  // Where the other user owns the handed folder itself, nothing even needs to be swapped.
  ASSERT_EQ(::chown(demo.c_str(), 0, 0), 0);
  ::unlink((demo + "/Apps").c_str());
  ASSERT_EQ(::rename((demo + "/Moved").c_str(), (demo + "/Apps").c_str()), 0);
  ASSERT_EQ(::chown((demo + "/Apps").c_str(), kAttacker, kAttacker), 0);
  EXPECT_EQ(resolve().err,
            "installpane resolve: not trusted: a folder on the target's way is "
            "owned by another user: \"" +
                demo + "/Apps\"" + attackersEntry() + "\n");
  EXPECT_EQ(postInstall().exitCode, 1);
  EXPECT_EQ(readFile(tree.path("root-only")), "root's");
  EXPECT_FALSE(exists(demo + "/Apps/Plug-Ins"));
}

// A post-install step that cannot find installpane says so, and installs nothing.
TEST_F(Resolve, TheExampleSaysWhenInstallpaneIsMissing) {
  handOff();
  tree.file("plugin/Example.pln", "plug-in");
  const ProgramRun ran = runProgram(
      "/bin/sh", {EXAMPLES_DIR "/post_install.sh", volume(), tree.path("plugin/Example.pln")}, "",
      {"INSTALLPANE=" + tree.path("no-installpane")});
  EXPECT_EQ(ran.exitCode, 127);
  EXPECT_NE(ran.err.find("installpane not found"), std::string::npos) << ran.err;
  EXPECT_FALSE(exists(handed() + "/Plug-Ins"));
}

TEST_F(Resolve, TheAutomationAnswersCarryWhatResolveAnswers) {
  const std::vector<Answer> answers = run({"enter", "forward"});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["resolve"]["reason"], "private is missing")
      << "before the hand-off there is no private folder";
  const std::vector<Answer> resolved = answerLines(resolve().out);
  ASSERT_EQ(resolved.size(), 1u);
  EXPECT_EQ(answers[1]["resolve"], resolved[0]);
  EXPECT_EQ(answers[1]["resolve"]["trusted"], true);
}

// A shell reading the folder's line would take a different folder than the one handed over.
TEST_F(Resolve, APathWithALineBreakIsGivenOnlyAsJson) {
  handOff();
  tree.bundle("volume/Two\nLines/InDesign.app");
  relink(tree.path("volume/Two\nLines"));

  EXPECT_EQ(resolve().exitCode, 0);
  const ProgramRun path = resolve("path");
  EXPECT_EQ(path.exitCode, 1);
  EXPECT_EQ(path.out, "");
  EXPECT_EQ(path.err,
            "installpane resolve: the folder's path holds a line break; use --format json\n");
}

// A script gets back the volume it meant, whatever folder it ran from and however it wrote it.
TEST_F(Resolve, ARelativeTargetIsAnsweredAsItsCanonicalPath) {
  handOff();
  tree.link("v", "volume");
  tree.folder("elsewhere");
  // The working folder as the program sees it: the canonical path of the tree.
  const std::unique_ptr<char, decltype(&std::free)> root(::realpath(tree.root().c_str(), nullptr),
                                                         &std::free);
  ASSERT_TRUE(root);
  const std::string link = std::string(root.get()) + "/volume" + profile::linkTail();
  struct Case {
    const char* from;
    const char* target;
    std::string link;
    int exitCode;
  };
  for (const Case& c :
       {Case{"", "volume", link, 0}, Case{"", "./volume/", link, 0}, Case{"", "v", link, 0},
        Case{"elsewhere", "../v/../volume", link, 0}, Case{"volume", ".", link, 0},
        Case{"elsewhere", "../nothing here",
             std::string(root.get()) + "/nothing here" + profile::linkTail(), 1}}) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.target);
    const ProgramRun ran =
        runProgram("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" resolve --target \"$2\"",
                               tree.path(c.from), INSTALLPANE_PATH, c.target});
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err;
    const std::vector<Answer> answers = answerLines(ran.out);
    ASSERT_EQ(answers.size(), 1u) << ran.out;
    EXPECT_EQ(answers[0]["link"], c.link);
  }
}

TEST_F(Resolve, AVolumeThatIsNoFolderIsNotTrusted) {
  const ProgramRun ran = runInstallpane({"resolve", "--target", tree.path("nothing here")});
  EXPECT_EQ(ran.exitCode, 1);
  EXPECT_EQ(ran.err, "installpane resolve: not trusted: the volume is not a folder\n");
  const Answer answer = answerLines(ran.out).at(0);
  EXPECT_EQ(answer["link"], tree.path("nothing here" + profile::linkTail()));
  EXPECT_EQ(answer["folder"], nullptr);
}

// In a mount namespace of its own, a root of the same folders as the machine's but with a tmpfs at
// /private, entered with chroot: the real /private is never touched. Entries of the real root are
// bound one by one, since a folder for /private cannot be made on the real root.
bool enterRootWithOwnPrivateFolder(const std::string& newRoot, const std::string& linkTarget,
                                   std::string& skipReason) {
  const auto failed = [&skipReason](const std::string& step) {
    skipReason = "cannot " + step + ": " + std::strerror(errno);
    return false;
  };
  if (::unshare(CLONE_NEWNS) != 0) return failed("make a mount namespace");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return failed("make the mounts private");
  }
  if (::mount("tmpfs", newRoot.c_str(), "tmpfs", 0, "mode=0755") != 0) return failed("mount tmpfs");
  DIR* root = ::opendir("/");
  if (root == nullptr) return failed("list /");
  while (const dirent* entry = ::readdir(root)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "private") continue;
    const std::string from = "/" + name, to = newRoot + "/" + name;
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      if (const std::optional<std::string> target = tests::linkTarget(from)) {
        ::symlink(target->c_str(), to.c_str());
      }
    } else if (S_ISDIR(info.st_mode)) {
      if (::mkdir(to.c_str(), 0755) != 0 ||
          ::mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
        ::closedir(root);
        return failed("bind " + from);
      }
    }
  }
  ::closedir(root);
  const std::string temporary = newRoot + "/private/tmp";
  if (::mkdir((newRoot + "/private").c_str(), 0755) != 0 || ::mkdir(temporary.c_str(), 0755) != 0 ||
      ::chmod(temporary.c_str(), 01777) != 0 ||
      ::symlink(linkTarget.c_str(), (temporary + "/" + profile::className()).c_str()) != 0) {
    return failed("make the link");
  }
  if (::chroot(newRoot.c_str()) != 0 || ::chdir("/") != 0) return failed("chroot");
  return true;
}

TEST_F(Resolve, WithoutATargetTheRootVolumesLinkIsRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a /private of its own";
  tree.folder("root");
  const platform::testing::ChildOutcome outcome =
      platform::testing::runInChild([&](std::string& skipReason) -> std::string {
        if (!enterRootWithOwnPrivateFolder(tree.path("root"), handed(), skipReason)) return {};
        const ProgramRun ran = runInstallpane({"resolve", "--format", "path"});
        return std::to_string(ran.exitCode) + " " + ran.out + ran.err;
      });
  if (outcome.kind == platform::testing::ChildOutcome::Kind::kSkipped) {
    GTEST_SKIP() << outcome.text;
  }
  ASSERT_EQ(outcome.kind, platform::testing::ChildOutcome::Kind::kRan) << outcome.text;
  EXPECT_EQ(outcome.text, "0 " + handed() + "\n");
}

}  // namespace
}  // namespace host_tests
