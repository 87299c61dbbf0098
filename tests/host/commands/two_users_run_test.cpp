// The road of a real installation: the person at the desk (nobody here) runs the wizard, and root
// runs the post-install step with --user naming that person. Root trusts the person's link and
// folders and no third user's, and what it puts into the person's folders it writes as the person.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/host/installpane_process.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/entry_facts.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

constexpr uid_t kPerson = process_run::kNobody;
// Someone else again, with no account: nothing of theirs may count.
constexpr uid_t kThird = 4242;

// Every Plug-Ins folder below folder: where a placing wrote, if it wrote at all.
std::vector<std::string> plugInFolders(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    if (entry.path().filename() == "Plug-Ins") found.push_back(entry.path().string());
  }
  return found;
}

class TwoUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "the two-user road needs root to be the second user";
    ::chmod(tree.root().c_str(), 0755);
    // The volume is root's, with the sticky private/tmp a system has.
    tree.folder("volume/private/tmp")
        .bundle("volume/Applications/" + profile::keyword() + "/InDesign.app");
    ::chmod(tree.path("volume/private/tmp").c_str(), 01777);
    // The person's own copy, in a folder of theirs.
    tree.bundle("volume/Users/person/Applications/" + profile::keyword() + "/InDesign.app");
    giveToPerson("volume/Users/person");
    tree.file("payload/Example.pln", "plug-in").file("payload/Example.plugin/Contents/Info", "i");
    // The post-install's payload lies where only root may look, as a package's staging folder
    // made under root's umask 077: the person may not read any of it.
    for (const char* folder :
         {"payload", "payload/Example.plugin", "payload/Example.plugin/Contents"})
      ::chmod(tree.path(folder).c_str(), 0700);
    for (const char* file : {"payload/Example.pln", "payload/Example.plugin/Contents/Info"})
      ::chmod(tree.path(file).c_str(), 0600);
    const process_run::Result reach =
        process_run::run("/bin/sh", {"-c", "cd \"$0\"", tree.path("volume")},
                         process_run::Options().withUser(kPerson));
    if (reach.exitCode != 0) GTEST_SKIP() << "nobody cannot reach " << tree.root();
    if (!process_run::runnableBy(INSTALLPANE_PATH, kPerson))
      GTEST_SKIP() << "nobody cannot run " << INSTALLPANE_PATH;
  }

  void giveToPerson(const std::string& relative) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.path(relative))) {
      ASSERT_EQ(::lchown(entry.path().c_str(), kPerson, kPerson), 0);
    }
    ASSERT_EQ(::lchown(tree.path(relative).c_str(), kPerson, kPerson), 0);
  }

  std::string volume() const { return tree.path("volume"); }
  std::string link() const { return tree.path("volume" + profile::linkTail()); }
  std::string personsCopy() const {
    return tree.path("volume/Users/person/Applications/" + profile::keyword());
  }
  std::string rootsCopy() const { return tree.path("volume/Applications/" + profile::keyword()); }

  // The wizard as the person, going forward with the one copy the search finds below searchRoot.
  void wizardAsPerson(const std::string& searchRoot) {
    const process_run::Result ran = process_run::run(
        INSTALLPANE_PATH,
        {"run", "--target", volume(), "--search-root", searchRoot, "--ui", "script", "--log", "-"},
        process_run::Options().withUser(kPerson).withInput(
            process_run::Input::bytes("enter\nforward\n")));
    ASSERT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    ASSERT_EQ(tests::entryStat(link()).st_uid, kPerson) << "the person made the link";
  }

  ProgramRun asRoot(std::vector<std::string> args) const {
    args.insert(args.begin() + 1, {"--target", volume()});
    return runInstallpane(args);
  }

  ProgramRun placeFor(const std::string& person) const {
    return asRoot({"place", "--user", person, "--into", "Plug-Ins",
                   tree.path("payload/Example.pln"), tree.path("payload/Example.plugin")});
  }

  tests::BundleTree tree;
};

TEST_F(TwoUsers, RootInstallsIntoThePersonsCopyAsThePerson) {
  wizardAsPerson(tree.path("volume/Users"));

  const ProgramRun untold = asRoot({"resolve"});
  EXPECT_EQ(untold.exitCode, 1);
  EXPECT_EQ(untold.err,
            "installpane resolve: not trusted: the hand-off link is owned by another user; its "
            "owner is \"nobody\" (uid 65534): if they ran the wizard, name them with --user "
            "65534\n");

  for (const char* person : {"nobody", "65534"}) {
    const ProgramRun told = asRoot({"resolve", "--user", person, "--format", "path"});
    EXPECT_EQ(told.exitCode, 0) << told.err;
    EXPECT_EQ(told.out, personsCopy() + "\n");
  }

  const ProgramRun placed = placeFor("nobody");
  ASSERT_EQ(placed.exitCode, 0) << placed.err;
  const std::string plugIns = personsCopy() + "/Plug-Ins";
  EXPECT_EQ(placed.out, "placed \"" + plugIns + "\" as \"nobody\"\nplaced \"" + plugIns +
                            "/Example.pln\" as \"nobody\"\nplaced \"" + plugIns +
                            "/Example.plugin\" as \"nobody\"\nplaced \"" + plugIns +
                            "/Example.plugin/Contents\" as \"nobody\"\nplaced \"" + plugIns +
                            "/Example.plugin/Contents/Info\" as \"nobody\"\n");
  // The person's own, user and group: root's rights and groups were given up before writing.
  for (const std::string& made :
       {plugIns, plugIns + "/Example.pln", plugIns + "/Example.plugin/Contents/Info"}) {
    EXPECT_EQ(tests::entryStat(made).st_uid, kPerson) << made;
    EXPECT_EQ(tests::entryStat(made).st_gid, kPerson) << made;
  }
  EXPECT_EQ(tests::fileContents(plugIns + "/Example.pln"), "plug-in");
  EXPECT_EQ(tests::fileContents(plugIns + "/Example.plugin/Contents/Info"), "i");
}

TEST_F(TwoUsers, RootInstallsIntoItsOwnCopyAsRoot) {
  wizardAsPerson(tree.path("volume/Applications"));
  const ProgramRun placed = placeFor("nobody");
  ASSERT_EQ(placed.exitCode, 0) << placed.err;
  const std::string plugIns = rootsCopy() + "/Plug-Ins";
  EXPECT_EQ(placed.out.find(" as "), std::string::npos) << placed.out;
  EXPECT_EQ(tests::entryStat(plugIns).st_uid, 0u);
  EXPECT_EQ(tests::entryStat(plugIns + "/Example.pln").st_uid, 0u);

  // A folder of the person's in root's copy is not root's to write into, nor the person's.
  ASSERT_EQ(::chown((plugIns + "/Example.plugin").c_str(), kPerson, kPerson), 0);
  const ProgramRun refused = placeFor("nobody");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err,
            "installpane place: a folder on the target's way is owned by another "
            "user: \"" +
                plugIns +
                "/Example.plugin\"; its owner is \"nobody\" (uid 65534), the person "
                "named: root writes into no folder of theirs inside one of root's\n");
}

// A link of the person's in a folder of root's is not followed, as the kernel would not follow it
// for root: naming the person changes nothing, and the refusal says so rather than asking for it.
TEST_F(TwoUsers, ThePersonsLinkInAFolderOfRootsIsNotFollowed) {
  wizardAsPerson(tree.path("volume/Users"));
  const std::string via = tree.path("volume/private/tmp/Via");
  const process_run::Result planted = process_run::run("/bin/ln", {"-s", personsCopy(), via},
                                                       process_run::Options().withUser(kPerson));
  ASSERT_EQ(planted.exitCode, 0) << planted.err;
  ASSERT_EQ(::unlink(link().c_str()), 0);
  ASSERT_EQ(
      process_run::run("/bin/ln", {"-s", via, link()}, process_run::Options().withUser(kPerson))
          .exitCode,
      0);

  const ProgramRun resolved = asRoot({"resolve", "--user", "nobody", "--format", "path"});
  EXPECT_EQ(resolved.exitCode, 1);
  EXPECT_EQ(resolved.err,
            "installpane resolve: not trusted: a link on the target's way is owned by another user "
            "than its folder's: \"" +
                via +
                "\"; its owner is \"nobody\" (uid 65534), the person named: a link of theirs is "
                "followed only in a folder of theirs\n");
  const ProgramRun placed = placeFor("nobody");
  EXPECT_EQ(placed.exitCode, 1);
  EXPECT_EQ(plugInFolders(tree.root()), std::vector<std::string>{});
}

TEST_F(TwoUsers, TheExamplePostInstallPassesThePersonOn) {
  wizardAsPerson(tree.path("volume/Users"));
  const ProgramRun ran = runProgram(
      "/bin/sh",
      {EXAMPLES_DIR "/post_install.sh", volume(), tree.path("payload/Example.pln"), "nobody"}, "",
      {std::string("INSTALLPANE=") + INSTALLPANE_PATH});
  EXPECT_EQ(ran.exitCode, 0) << ran.err;
  EXPECT_EQ(tests::entryStat(personsCopy() + "/Plug-Ins/Example.pln").st_uid, kPerson);
}

// Whatever a third user has on the way is refused with its reason, the person named or not.
struct ThirdUserCase {
  const char* name;
  std::function<void(TwoUsers&, tests::BundleTree&)> change;
  std::string reason;
  std::optional<std::string> at;  // below the tree, the entry at fault; none for the link itself
};

class ThirdUser : public TwoUsers, public ::testing::WithParamInterface<ThirdUserCase> {};

TEST_P(ThirdUser, IsNeverTrustedAndNothingIsWritten) {
  wizardAsPerson(tree.path("volume/Users"));
  GetParam().change(*this, tree);

  const ProgramRun resolved = asRoot({"resolve", "--user", "nobody"});
  EXPECT_EQ(resolved.exitCode, 1);
  const std::string at = GetParam().at ? ": \"" + tree.path(*GetParam().at) + "\"" : "";
  EXPECT_EQ(resolved.err, "installpane resolve: not trusted: " + GetParam().reason + at +
                              "; its owner is uid 4242, whom this computer does not know\n");
  const ProgramRun placed = placeFor("nobody");
  EXPECT_EQ(placed.exitCode, 1);
  EXPECT_EQ(placed.out, "");
  EXPECT_EQ(plugInFolders(tree.root()), std::vector<std::string>{});
}

// Relinks the hand-off to target, as the person would have made it.
void relinkAsPerson(const std::string& target, const std::string& link) {
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), kPerson, kPerson), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, ThirdUser,
    ::testing::Values(
        ThirdUserCase{"TheirLink",
                      [](TwoUsers&, tests::BundleTree& tree) {
                        ASSERT_EQ(::lchown(tree.path("volume" + profile::linkTail()).c_str(),
                                           kThird, kThird),
                                  0);
                      },
                      "the hand-off link is owned by another user", std::nullopt},
        ThirdUserCase{"TheirFolderOnTheWay",
                      [](TwoUsers&, tests::BundleTree& tree) {
                        ASSERT_EQ(::chown(tree.path("volume/Users").c_str(), kThird, kThird), 0);
                      },
                      "a folder on the target's way is owned by another user", "volume/Users"},
        ThirdUserCase{"TheirEntryInAStickyFolder",
                      [](TwoUsers&, tests::BundleTree& tree) {
                        tree.folder("volume/Shared");
                        ::chmod(tree.path("volume/Shared").c_str(), 01777);
                        tree.bundle("volume/Shared/" + profile::keyword() + "/InDesign.app");
                        ASSERT_EQ(::chown(tree.path("volume/Shared/" + profile::keyword()).c_str(),
                                          kThird, kThird),
                                  0);
                        relinkAsPerson(tree.path("volume/Shared/" + profile::keyword()),
                                       tree.path("volume" + profile::linkTail()));
                      },
                      "a folder on the target's way is owned by another user",
                      "volume/Shared/" + profile::keyword()},
        ThirdUserCase{
            "TheirLinkInThePersonsFolder",
            [](TwoUsers&, tests::BundleTree& tree) {
              tree.link("volume/Users/person/Via", "Applications/" + profile::keyword());
              ASSERT_EQ(::lchown(tree.path("volume/Users/person/Via").c_str(), kThird, kThird), 0);
              relinkAsPerson(tree.path("volume/Users/person/Via"),
                             tree.path("volume" + profile::linkTail()));
            },
            "a link on the target's way is owned by another user than its folder's",
            "volume/Users/person/Via"}),
    [](const ::testing::TestParamInfo<ThirdUserCase>& info) { return info.param.name; });

// What the person plants in their own folder cannot send root's writing anywhere the person could
// not write: a link where a folder or a file is to go is refused, and a folder only root may write
// stays as it was.
TEST_F(TwoUsers, WhatThePersonPlantsLeadsNoWriteIntoRootsFolders) {
  wizardAsPerson(tree.path("volume/Users"));
  tree.folder("root-only");
  ::chmod(tree.path("root-only").c_str(), 0700);
  const std::string plugIns = personsCopy() + "/Plug-Ins";
  const process_run::Result planted = process_run::run(
      "/bin/ln", {"-s", tree.path("root-only"), plugIns}, process_run::Options().withUser(kPerson));
  ASSERT_EQ(planted.exitCode, 0) << planted.err;

  const ProgramRun throughFolder = placeFor("nobody");
  EXPECT_EQ(throughFolder.exitCode, 1);
  EXPECT_EQ(throughFolder.err, "installpane place: \"" + plugIns + "\" is a symbolic link\n");

  ASSERT_EQ(::unlink(plugIns.c_str()), 0);
  tree.folder("volume/Users/person/Applications/" + profile::keyword() + "/Plug-Ins");
  giveToPerson("volume/Users/person/Applications/" + profile::keyword() + "/Plug-Ins");
  tree.file("root-only/Example.pln", "root's");
  ASSERT_EQ(process_run::run("/bin/ln",
                             {"-s", tree.path("root-only/Example.pln"), plugIns + "/Example.pln"},
                             process_run::Options().withUser(kPerson))
                .exitCode,
            0);
  const ProgramRun throughFile = placeFor("nobody");
  EXPECT_EQ(throughFile.exitCode, 1);
  EXPECT_EQ(throughFile.err,
            "installpane place: \"" + plugIns + "/Example.pln\" is a symbolic link\n");
  EXPECT_EQ(tests::fileContents(tree.path("root-only/Example.pln")), "root's");
  EXPECT_EQ(std::filesystem::directory_iterator(tree.path("root-only"))->path().filename(),
            "Example.pln");
}

TEST(NamedPerson, ThatTheSystemDoesNotKnowIsAUsageError) {
  for (const char* command : {"resolve", "place"}) {
    std::vector<std::string> args{command, "--user", "no-such-person-here"};
    if (std::string(command) == "place") args.push_back("/nonexistent-source");
    const ProgramRun ran = runInstallpane(args);
    EXPECT_EQ(ran.exitCode, 2) << command;
    EXPECT_EQ(ran.err, std::string("installpane ") + command +
                           ": --user \"no-such-person-here\": no such user\n");
    EXPECT_EQ(ran.out, "");
  }
  const ProgramRun noAccount = runInstallpane({"resolve", "--user", std::to_string(kThird)});
  EXPECT_EQ(noAccount.exitCode, 2) << "a number no account has is no one to trust";
}

// Only root's post-install has a person to be told of; anyone else may name only themselves.
TEST(NamedPerson, IsAnotherUserOnlyForRoot) {
  const bool root = ::geteuid() == 0;
  if (root && !process_run::runnableBy(INSTALLPANE_PATH, kPerson))
    GTEST_SKIP() << "nobody cannot run " << INSTALLPANE_PATH;
  const process_run::Options asUser =
      root ? process_run::Options().withUser(kPerson) : process_run::Options();
  const process_run::Result other =
      process_run::run(INSTALLPANE_PATH, {"resolve", "--user", "root", "--target", "/"}, asUser);
  EXPECT_EQ(other.exitCode, 2);
  EXPECT_EQ(other.err,
            "installpane resolve: --user \"root\": only root may name another user than the one "
            "running\n");
  const process_run::Result self =
      process_run::run(INSTALLPANE_PATH,
                       {"resolve", "--user", std::to_string(root ? kPerson : ::geteuid()),
                        "--target", "/nonexistent-volume"},
                       asUser);
  EXPECT_EQ(self.exitCode, 1) << "oneself is no usage error: " << self.err;
  EXPECT_EQ(self.err, "installpane resolve: not trusted: the volume is not a folder\n");
}

}  // namespace
}  // namespace host_tests
