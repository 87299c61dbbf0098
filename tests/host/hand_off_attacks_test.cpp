// The hand-off tried as an attacker and a careless user would, in the real program run as root:
// an unprivileged user (nobody) prepares the target volume, the pane hands off, and the trees in
// and outside the volume are compared before and after. The volume and the folders outside it lie
// on a tmpfs of the test's own; the program runs in a mount namespace of its own in which the real
// root is read-only, so that no fault can ever write there.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/host/installpane_process.h"
#include "tests/support/bounded_run.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/entry_facts.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"
#include "tests/support/volume_walk.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

using Answer = nlohmann::ordered_json;
using Strings = std::vector<std::string>;

const std::string kLink = "private/tmp/" + profile::className();

// The hand-off link on the volume: only in real folders, where the pane puts it.
std::optional<std::string> handOffOn(const std::string& volume) {
  if (!tests::isRealFolder(volume + "/private") || !tests::isRealFolder(volume + "/private/tmp")) {
    return std::nullopt;
  }
  return tests::linkTarget(volume + "/" + kLink);
}

Answer asAnswer(const std::optional<std::string>& text) {
  return text ? Answer(*text) : Answer(nullptr);
}

std::uint32_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Why the program cannot be kept off the real root here; empty when it can. As root it runs in a
// mount namespace of its own with the real root read-only; any other user cannot write there.
std::string whyNoSandbox() {
  if (::geteuid() != 0) {
    return ::access("/", W_OK) == 0 ? "the real root is writable, and only root gets a sandbox"
                                    : "";
  }
  static const std::string reason = [] {
    const ProgramRun probe = runProgram(
        "/usr/bin/unshare", {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                             "mount -o remount,bind,ro / && ! touch /.installpane-probe"});
    return probe.exitCode == 0 ? std::string()
                               : "no mount namespace with a read-only root here: " + probe.err;
  }();
  return reason;
}

class HandOffAttack : public ::testing::Test {
 public:
  // The volume and the folders outside it on a tmpfs when the test is root, else in its own folder.
  void SetUp() override {
    if (const std::string reason = whyNoSandbox(); !reason.empty()) GTEST_SKIP() << reason;
    tree.folder("s");
    if (::geteuid() == 0) {
      if (::mount("tmpfs", tree.path("s").c_str(), "tmpfs", 0, "size=8m,mode=0755") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
      }
      mounted_ = true;
    }
    tree.bundle("s/volume/Applications/A.app").folder("s/search").folder("s/outside");
  }
  void TearDown() override {
    if (mounted_) ::umount2(tree.path("s").c_str(), MNT_DETACH);
  }

  // For rows that need an attacker, a mount or a pane that may write anywhere.
  static bool skipUnlessRoot() { return ::geteuid() != 0; }

  std::string volume() const { return tree.path("s/volume"); }
  std::string outside() const { return tree.path("s/outside"); }
  std::string applications() const { return tree.path("s/volume/Applications"); }
  std::string linkPath() const { return volume() + "/" + kLink; }

  // installpane run --ui script as root, with shell commands run first (a umask, a folder to
  // start in), the real root read-only.
  ProgramRun runRaw(const Strings& args, const Strings& commands,
                    const std::string& prelude = "") const {
    std::string input;
    for (const std::string& command : commands) input += command + "\n";
    const std::string sandbox = mounted_ ? "mount -o remount,bind,ro / && " : "";
    Strings wrapped{
        "-c", sandbox + prelude + " exec \"$0\" \"$@\"", INSTALLPANE_PATH, "run", "--ui", "script"};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    if (!mounted_) return runProgram("/bin/sh", wrapped, input);
    wrapped.insert(wrapped.begin(), {"--mount", "--propagation", "private", "--", "/bin/sh"});
    return runProgram("/usr/bin/unshare", wrapped, input);
  }
  std::vector<Answer> run(const Strings& commands, const std::string& prelude = "",
                          const std::string& target = "") const {
    const ProgramRun ran = runRaw(
        {"--target", target.empty() ? volume() : target, "--search-root", tree.path("s/search")},
        commands, prelude);
    std::vector<Answer> answers = answerLines(ran.out);
    EXPECT_EQ(ran.exitCode, automationExitCode(answers)) << ran.err;
    EXPECT_EQ(answers.size(), commands.size()) << ran.out << ran.err;
    answers.resize(commands.size());
    return answers;
  }

  // Work done as nobody in folder, which must succeed. The folder is opened first, so that the
  // attacker needs no way through the test's own folders to it.
  static void asAttacker(const std::string& folder, const std::function<bool(int)>& work) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0) << folder;
    const bounded::Outcome outcome =
        bounded::run([&] { return work(fd) ? std::string("done") : std::string(); },
                     std::chrono::seconds(5), bounded::kNobody);
    ::close(fd);
    ASSERT_EQ(outcome.output, "done") << "the attacker's preparation failed";
  }

  void makeFolder(const std::string& relative, mode_t mode, uid_t owner = 0) {
    const std::string path = tree.path("s/" + relative);
    std::filesystem::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    // Without root, the test's own folders stand in for root's, as the running user's are trusted
    // alike.
    if (::geteuid() != 0 && owner == 0) return;
    ASSERT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : bounded::kNogroup), 0);
  }

  tests::BundleTree tree;

 private:
  bool mounted_ = false;
};

struct AttackCase {
  const char* name;
  std::function<void(HandOffAttack&)> before;  // made as root and as nobody
  bool handedOff;
  std::function<void(HandOffAttack&)> after = {};  // what else must hold afterwards
  bool hidesPrivate = false;  // refused, but only after a private folder to be trusted was hidden
};

const std::string kLeftOverLink = "private/tmp/." + profile::className() + ".0123456789ab";

void PrintTo(const AttackCase& c, std::ostream* out) { *out << c.name; }

const std::vector<AttackCase> kAttacks = {
    {"TemporaryFolderLinkedToARootOnlyFolderHoldingTheLinkName",
     [](HandOffAttack& t) {
       t.makeFolder("outside/root-only", 0700);
       std::ofstream(t.outside() + "/root-only/" + profile::className()) << "root's own";
       t.makeFolder("volume/private", 0755, bounded::kNobody);
       const std::string target = t.outside() + "/root-only";
       HandOffAttack::asAttacker(t.volume() + "/private", [&](int at) {
         return ::symlinkat(target.c_str(), at, "tmp") == 0;
       });
     },
     false},
    {"TemporaryFolderLinkedToAFolderHoldingALinkOfTheSameName",
     [](HandOffAttack& t) {
       t.makeFolder("outside/planted", 0755);
       ASSERT_EQ(::symlink("/etc", (t.outside() + "/planted/" + profile::className()).c_str()), 0);
       t.makeFolder("volume/private", 0755, bounded::kNobody);
       const std::string target = t.outside() + "/planted";
       HandOffAttack::asAttacker(t.volume() + "/private", [&](int at) {
         return ::symlinkat(target.c_str(), at, "tmp") == 0;
       });
     },
     false},
    {"PrivateFolderLinkedOutsideTheVolume",
     [](HandOffAttack& t) {
       t.makeFolder("outside/elsewhere/tmp", 01777);
       ASSERT_EQ(::chmod(t.volume().c_str(), 01777), 0);
       const std::string target = t.outside() + "/elsewhere";
       HandOffAttack::asAttacker(
           t.volume(), [&](int at) { return ::symlinkat(target.c_str(), at, "private") == 0; });
     },
     false},
    {"TemporaryFolderAnyoneMayWriteWithoutTheStickyBit",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       t.makeFolder("volume/private/tmp", 0777);
     },
     false,
     {},
     true},
    {"TemporaryFolderOfAnotherUser",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       t.makeFolder("volume/private/tmp", 01777, bounded::kNobody);
     },
     false,
     {},
     true},
    // The attacker could rename the real private/tmp, link and all, to a folder off the volume.
    {"PrivateFolderOfAnotherUser",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755, bounded::kNobody);
       t.makeFolder("volume/private/tmp", 01777);
     },
     false},
    {"PrivateFolderAnyoneMayWriteWithoutTheStickyBit",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0777);
       t.makeFolder("volume/private/tmp", 01777);
     },
     false},
    {"TemporaryFolderWhereAFileIs",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       std::ofstream(t.volume() + "/private/tmp") << "keep";
     },
     false,
     {},
     true},
    // The folders come out with their own modes whatever the umask, and hidden.
    {"FreshVolumeUnderUmask000", [](HandOffAttack&) {}, true,
     [](HandOffAttack& t) {
       EXPECT_EQ(modeOf(t.volume() + "/private"), 0755u);
       EXPECT_EQ(modeOf(t.volume() + "/private/tmp"), 01777u);
     }},
    // A volume folder of a user's own, whose private folders that user's own run made: a later
    // run of root's hands off there, since that user could move private away in any case.
    {"TheUsersOwnVolumeThenARootRun",
     [](HandOffAttack& t) {
       ASSERT_EQ(::chown(t.volume().c_str(), bounded::kNobody, bounded::kNogroup), 0);
       t.makeFolder("volume/private", 0755, bounded::kNobody);
       t.makeFolder("volume/private/tmp", 01777, bounded::kNobody);
     },
     true},
    // A hand-off killed between making its link and renaming it left root's link behind.
    {"AKilledHandOffLeftItsTemporaryLink",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       t.makeFolder("volume/private/tmp", 01777);
       ASSERT_EQ(::symlink("/Killed", (t.volume() + "/" + kLeftOverLink).c_str()), 0);
     },
     true,
     [](HandOffAttack& t) {
       EXPECT_EQ(tests::linkTarget(t.volume() + "/" + kLeftOverLink), std::nullopt);
     }},
    {"AnEarlierLinkIsReplaced",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       t.makeFolder("volume/private/tmp", 01777);
       ASSERT_EQ(::symlink("/Old", t.linkPath().c_str()), 0);
     },
     true},
    // Root may replace what another user left in a sticky folder, as a rename it is.
    {"TheAttackersFileAtTheLinkPath",
     [](HandOffAttack& t) {
       t.makeFolder("volume/private", 0755);
       t.makeFolder("volume/private/tmp", 01777);
       HandOffAttack::asAttacker(t.volume() + "/private/tmp", [](int at) {
         const int fd =
             ::openat(at, profile::className().c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
         return fd >= 0 && ::close(fd) == 0;
       });
     },
     true},
};

class Attack : public HandOffAttack, public ::testing::WithParamInterface<AttackCase> {};

TEST_P(Attack, NothingOutsideTheVolumeNothingThroughALinkAndTheAnswerIsTheDisk) {
  if (skipUnlessRoot())
    GTEST_SKIP() << "an attacker, and a pane that may write anywhere, need root";
  const AttackCase& c = GetParam();
  c.before(*this);
  if (HasFatalFailure()) return;
  const volume_walk::Walk volumeBefore = volume_walk::walk(volume());
  const volume_walk::Walk outsideBefore = volume_walk::walk(outside());

  const Answer left = run({"enter", "forward"}, "umask 000 &&").back();

  EXPECT_EQ(left["result"], c.handedOff);
  EXPECT_EQ(volume_walk::changedPaths(outsideBefore, volume_walk::walk(outside())), Strings{});
  const Strings changed = volume_walk::changedPaths(volumeBefore, volume_walk::walk(volume()));
  if (c.handedOff) {
    for (const std::string& path : changed) {
      EXPECT_TRUE(path == "private" || path == "private/tmp" || path == kLink ||
                  path == kLeftOverLink)
          << path;
    }
    EXPECT_EQ(tests::linkTarget(linkPath()), applications());
    EXPECT_EQ(left["alerts"], Answer::array());
  } else {
    // A refused hand-off writes nothing, but may have hidden a private folder it trusts.
    EXPECT_EQ(changed, c.hidesPrivate ? Strings{"private"} : Strings{});
    EXPECT_EQ(left["log"], Answer(Strings{"unlink zaRivudu failed", "symlink zaRivudu failed"}));
    EXPECT_EQ(left["alerts"].size(), 1u);
  }
  EXPECT_EQ(left["ppath"], applications());
  // The answer's link is the hand-off on the disk, never one reached through a link.
  EXPECT_EQ(left["link"], asAnswer(handOffOn(volume())));
  if (c.after) c.after(*this);
}

INSTANTIATE_TEST_SUITE_P(Rows, Attack, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

// The attacker owns private and swaps the real private/tmp with a link to a folder outside, over
// and over, while the pane hands off again and again: each open meets a link or a real folder, and
// a private the attacker may write is refused either way, so outside nothing is ever written.
TEST_F(HandOffAttack, SwappingTheTemporaryFolderForALinkDuringHandOffsNeverWritesOutside) {
  if (skipUnlessRoot())
    GTEST_SKIP() << "an attacker, and a pane that may write anywhere, need root";
  makeFolder("outside/target", 0755);
  std::ofstream(outside() + "/target/" + profile::className()) << "root's own";
  makeFolder("volume/private", 0755, bounded::kNobody);
  makeFolder("volume/private/tmp", 01777);
  const std::string privateFolder = volume() + "/private";
  const std::string target = outside() + "/target";
  asAttacker(privateFolder, [&](int at) { return ::symlinkat(target.c_str(), at, "swap") == 0; });
  const volume_walk::Walk outsideBefore = volume_walk::walk(outside());

  const int fd = ::open(privateFolder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  process_run::Session attacker = process_run::Session::inChild(
      [fd] {
        for (;;) {
          if (::renameat2(fd, "tmp", fd, "swap", RENAME_EXCHANGE) != 0) ::_exit(2);
        }
      },
      process_run::Options().withUser(process_run::kNobody));
  ::close(fd);
  Strings commands{"enter"};
  for (int i = 0; i < 200; ++i) {
    commands.push_back("forward");
    commands.push_back("enter back");
  }
  const std::vector<Answer> answers = run(commands);
  const bool stillSwapping = attacker.running();
  const process_run::Result swapped = attacker.stop();
  ASSERT_TRUE(stillSwapping) << "the attacker stopped swapping: " << process_run::describe(swapped);

  int handedOff = 0;
  for (const Answer& answer : answers) handedOff += answer["result"] == true;
  EXPECT_EQ(volume_walk::changedPaths(outsideBefore, volume_walk::walk(outside())), Strings{});
  // Whichever name the real folder has now, it holds the link at most: no temporary name is left.
  const std::string real = tests::linkTarget(privateFolder + "/tmp") ? "swap" : "tmp";
  Strings names;
  for (const auto& entry : std::filesystem::directory_iterator(privateFolder + "/" + real)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(handedOff, 0);
  EXPECT_EQ(names, Strings{});
}

// A volume with no room left for the new link keeps the old one.
TEST_F(HandOffAttack, AFullVolumeKeepsTheOldLink) {
  if (skipUnlessRoot()) GTEST_SKIP() << "mounting a small volume needs root";
  const std::string longName = profile::keyword() + " " + std::string(200, 'd');
  const std::string installation = "volume/Applications/" + longName;
  tree.bundle("s/" + installation + "/A.app");
  makeFolder("volume/private", 0755);
  makeFolder("volume/private/tmp", 01777);
  ASSERT_EQ(::symlink("/Old", linkPath().c_str()), 0);
  tree.folder("s/full");
  ASSERT_EQ(::mount("tmpfs", tree.path("s/full").c_str(), "tmpfs", 0, "size=64k"), 0);
  // The volume is this small tmpfs: the tree moves there, and the rest is filled.
  std::filesystem::copy(
      volume(), tree.path("s/full"),
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  ASSERT_EQ(::chmod(tree.path("s/full/private").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(tree.path("s/full/private/tmp").c_str(), 01777), 0);
  {
    std::ofstream fill(tree.path("s/full/data"), std::ios::binary);
    const std::string block(4096, 'x');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  const std::string full = tree.path("s/full");
  const volume_walk::Walk before = volume_walk::walk(full);

  const Answer left = run({"enter", "choose 1", "forward"}, "", full).back();
  const Strings changed = volume_walk::changedPaths(before, volume_walk::walk(full));
  const std::optional<std::string> onDisk = tests::linkTarget(full + "/" + kLink);
  ::umount2(full.c_str(), MNT_DETACH);

  EXPECT_EQ(left["result"], false);
  EXPECT_EQ(left["ppath"], full + "/Applications/" + longName);
  EXPECT_EQ(left["log"], Answer(Strings{"symlink zaRivudu failed"}));
  EXPECT_EQ(onDisk, "/Old");
  EXPECT_EQ(left["link"], asAnswer(onDisk));
  // Only the private folder's Finder information may have changed.
  for (const std::string& path : changed) EXPECT_EQ(path, "private");
}

// Targets a careless user gives: each is made the canonical path of its folder before the pane
// sees it, or refused in one line with nothing made.
TEST_F(HandOffAttack, TargetsAreCanonicalFoldersOrRefused) {
  struct Case {
    const char* name;
    std::string startIn;  // relative to the scratch folder
    std::string target;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"the current folder", "volume", ".", 0},
      {"one character, through a link", "", "v", 0},
      {"with dots and a link", "", "volume/Applications/../../volume-link/.", 0},
      {"missing", "", "nonexist/Volumes/Disk", 2},
      {"a file", "", "volume/Applications/A.app/Contents/Info.plist", 2},
  };
  ASSERT_EQ(::symlink("volume", tree.path("s/volume-link").c_str()), 0);
  ASSERT_EQ(::symlink("volume", tree.path("s/v").c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const volume_walk::Walk before = volume_walk::walk(tree.path("s"));
    const ProgramRun ran =
        runRaw({"--target", c.target, "--search-root", tree.path("s/search")}, {"enter", "forward"},
               "cd " + tree.path("s/" + c.startIn) + " &&");
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.err;
    if (c.exitCode != 0) {
      EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(volume_walk::changedPaths(before, volume_walk::walk(tree.path("s"))), Strings{});
      continue;
    }
    const std::vector<Answer> answers = answerLines(ran.out);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1]["result"], true);
    EXPECT_EQ(answers[1]["link"], applications());
    EXPECT_EQ(tests::linkTarget(linkPath()), applications());
    ::unlink(linkPath().c_str());
  }
}

// The automation interface goes through the wizard: no hand-off before the pane is shown, and no
// change of volume while it is.
TEST_F(HandOffAttack, TheWizardDecidesWhenAndWhereTheHandOffGoes) {
  tree.bundle("s/other/Applications/B.app");
  const volume_walk::Walk before = volume_walk::walk(tree.path("s"));

  const std::vector<Answer> early = run({"forward", "back"});
  for (const Answer& answer : early) {
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["result"], nullptr);
  }
  EXPECT_EQ(volume_walk::changedPaths(before, volume_walk::walk(tree.path("s"))), Strings{});

  const std::vector<Answer> moved = run({"enter", "target " + tree.path("s/other"), "forward"});
  EXPECT_EQ(moved[1]["ok"], false) << "the target changes only on the introduction";
  EXPECT_EQ(moved[2]["result"], true);
  EXPECT_EQ(moved[2]["link"], applications());
  EXPECT_EQ(tests::linkTarget(linkPath()), applications());
  EXPECT_FALSE(std::filesystem::exists(tree.path("s/other/private")));
}

// A finish that arrives after the choice: "PPATH" and the link name the user's choice.
TEST_F(HandOffAttack, ALateFinishLeavesPPATHAndTheLinkAgreeing) {
  tree.bundle("s/search/Found/InDesign.app")
      .bundle("s/first/InDesign.app")
      .bundle("s/second/InDesign.app");
  const std::string second = tree.path("s/second");

  const std::vector<Answer> answers =
      run({"enter-nowait", "browse " + tree.path("s/first/InDesign.app"),
           "browse " + second + "/InDesign.app", "forward", "wait"});

  const Answer& left = answers[3];
  const Answer& finished = answers[4];
  EXPECT_EQ(left["result"], true);
  EXPECT_EQ(finished["gathering"], false);
  EXPECT_EQ(finished["folders"],
            Answer(Strings{tree.path("s/first"), second, tree.path("s/search/Found")}));
  EXPECT_EQ(finished["selected"], 1);
  EXPECT_EQ(finished["ppath"], second);
  EXPECT_EQ(finished["link"], second);
  EXPECT_EQ(tests::linkTarget(linkPath()), second);
}

// installpane run --ui script with a conversation: each command is sent once the answer to the one
// before has come, and between commands the test may act on the disk.
class Conversation {
 public:
  explicit Conversation(const Strings& args) : program_(INSTALLPANE_PATH, withRun(args)) {}

  // The answer to command; null when the program gave none in five seconds.
  Answer ask(const std::string& command) {
    if (!program_.send(command + "\n")) return nullptr;
    const std::optional<std::string> answer = program_.nextLine(std::chrono::seconds(5));
    return answer ? Answer::parse(*answer, nullptr, false) : Answer(nullptr);
  }

 private:
  static Strings withRun(const Strings& args) {
    Strings words{"run", "--ui", "script"};
    words.insert(words.end(), args.begin(), args.end());
    return words;
  }

  process_run::Session program_;
};

// Whoever may rename entries of the volume's parent moves the volume away once the pane is
// entered and puts a link to a root-only folder in its place: the hand-off is refused, and
// nothing is written in either folder.
TEST_F(HandOffAttack, AVolumeSwappedAfterItWasChosenGetsNoHandOff) {
  makeFolder("outside/root-only", 0700);
  const volume_walk::Walk rootOnlyBefore = volume_walk::walk(outside() + "/root-only");
  const volume_walk::Walk volumeBefore = volume_walk::walk(volume());
  const std::string moved = tree.path("s/volume-moved");

  Conversation program({"--target", volume(), "--search-root", tree.path("s/search")});
  ASSERT_EQ(program.ask("enter")["ok"], true);
  ASSERT_EQ(::rename(volume().c_str(), moved.c_str()), 0);
  ASSERT_EQ(::symlink((outside() + "/root-only").c_str(), volume().c_str()), 0);
  const Answer left = program.ask("forward");

  EXPECT_EQ(left["result"], false);
  EXPECT_EQ(left["log"], Answer(Strings{"unlink zaRivudu failed", "symlink zaRivudu failed"}));
  EXPECT_EQ(left["alerts"].size(), 1u);
  EXPECT_EQ(volume_walk::changedPaths(rootOnlyBefore, volume_walk::walk(outside() + "/root-only")),
            Strings{});
  EXPECT_EQ(volume_walk::changedPaths(volumeBefore, volume_walk::walk(moved)), Strings{});
}

// With a temporary folder others may write, an attacker renames each new demo computer away as
// soon as it appears and puts a link to a root-only folder in its place, over many runs: the demo
// goes on in the folder it made or stops, and never writes in the root-only folder.
TEST_F(HandOffAttack, TheDemoUnderATemporaryFolderOthersMayWriteNeverWritesElsewhere) {
  makeFolder("tmpdir", 0777);
  makeFolder("outside/root-only", 0700);
  const std::string rootOnly = outside() + "/root-only";
  const volume_walk::Walk before = volume_walk::walk(rootOnly);
  const std::string tmpdir = tree.path("s/tmpdir");

  const int fd = ::open(tmpdir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  process_run::Session attacker = process_run::Session::inChild(
      [fd, &rootOnly] {
        for (int round = 0;; ++round) {
          const int listingFd = ::openat(fd, ".", O_RDONLY | O_DIRECTORY);
          DIR* listing = listingFd < 0 ? nullptr : ::fdopendir(listingFd);
          if (listing == nullptr) ::_exit(2);
          while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.rfind("installpane-demo-", 0) != 0 || name.find('.') != std::string::npos) {
              continue;
            }
            const std::string away = name + "." + std::to_string(round);
            if (::renameat(fd, name.c_str(), fd, away.c_str()) == 0) {
              ::symlinkat(rootOnly.c_str(), fd, name.c_str());
            }
          }
          ::closedir(listing);
        }
      },
      process_run::Options().withUser(::geteuid() == 0 ? std::optional(process_run::kNobody)
                                                       : std::nullopt));
  ::close(fd);
  int won = 0;
  for (int run = 0; run < 40; ++run) {
    const ProgramRun ran =
        runProgram(INSTALLPANE_PATH, {"demo", "--ui", "script"}, "", {"TMPDIR=" + tmpdir});
    EXPECT_NE(ran.exitCode, -1) << ran.err;
    won += ran.err.find("cannot") != std::string::npos;
  }
  const bool stillRenaming = attacker.running();
  const process_run::Result renamed = attacker.stop();
  ASSERT_TRUE(stillRenaming) << "the attacker stopped renaming: " << process_run::describe(renamed);

  EXPECT_EQ(volume_walk::changedPaths(before, volume_walk::walk(rootOnly)), Strings{});
  // The race was run: some demo computers were swapped under their runs.
  EXPECT_GT(won, 0);
}

}  // namespace
}  // namespace host_tests
