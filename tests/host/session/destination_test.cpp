#include "host/session/destination.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "host/session/browse_paths.h"
#include "host/session/messages.h"
#include "tests/platform/child_process.h"
#include "tests/support/bundle_tree.h"

namespace host {
namespace {

using Kind = FolderRefusal::Kind;

// The test's working folder and HOME, back as they were after it.
class Named : public ::testing::Test {
 protected:
  Named() {
    const std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    savedFolder_ = cwd ? cwd.get() : "/";
    if (const char* home = std::getenv("HOME")) savedHome_ = home;
    tree.folder("volume/Applications").folder("elsewhere").file("file", "");
    tree.link("v", "volume").link("gone", "nowhere").link("loop", "loop");
  }
  ~Named() override {
    EXPECT_EQ(::chdir(savedFolder_.c_str()), 0);
    if (savedHome_)
      ::setenv("HOME", savedHome_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }
  void enter(const std::string& relative) const {
    ASSERT_EQ(::chdir(tree.path(relative).c_str()), 0) << relative;
  }
  static struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
  }

  tests::BundleTree tree;

 private:
  std::string savedFolder_;
  std::optional<std::string> savedHome_;
};

// Every way of naming one folder gives its one canonical path and the folder itself; a name that
// leads to no folder says why, and still reads as one absolute path for resolve to name.
TEST_F(Named, AFolderIsItsCanonicalPathFromAnyWorkingFolder) {
  struct Case {
    const char* from;  // the working folder, below the tree
    const char* name;
    const char* path;  // below the tree
    std::optional<Kind> refusal;
    int error = 0;
  };
  const Case cases[] = {
      {"", "volume", "volume", {}},
      {"elsewhere", "../volume/", "volume", {}},
      {"volume", ".", "volume", {}},
      {"", "v", "volume", {}},
      {"elsewhere", "../v/./Applications/..", "volume", {}},
      // After a link, ".." is the folder above the link's target.
      {"", "v/../volume", "volume", {}},
      {"", "nothing here", "nothing here", Kind::kMissing},
      {"elsewhere", "../nothing here/..", "nothing here/..", Kind::kMissing},
      {"", "gone", "gone", Kind::kMissing},
      {"", "file", "file", Kind::kNotAFolder},
      {"", "file/inside", "file/inside", Kind::kUnresolved, ENOTDIR},
      {"", "loop", "loop", Kind::kUnresolved, ELOOP},
  };
  const struct stat volume = statOf(tree.path("volume"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ": " + c.name);
    enter(c.from);
    const NamedFolder named = namedFolder(c.name);
    EXPECT_EQ(named.path, tree.path(c.path));
    ASSERT_EQ(named.refusal.has_value(), c.refusal.has_value());
    ASSERT_EQ(named.folder.has_value(), !c.refusal);
    if (c.refusal) {
      EXPECT_EQ(named.refusal->kind, *c.refusal);
      EXPECT_EQ(named.refusal->error, c.error);
      continue;
    }
    EXPECT_EQ(named.folder->path, tree.path(c.path));
    EXPECT_EQ(named.folder->folder.device, static_cast<std::uint64_t>(volume.st_dev));
    EXPECT_EQ(named.folder->folder.inode, static_cast<std::uint64_t>(volume.st_ino));
  }
}

TEST_F(Named, NoVolumeIsNoneAndAnEmptyNameNoFolder) {
  const NamedFolder none = namedVolume(std::nullopt);
  EXPECT_FALSE(none.folder);
  EXPECT_FALSE(none.refusal);
  const NamedFolder empty = namedVolume(std::string());
  EXPECT_FALSE(empty.folder);
  ASSERT_TRUE(empty.refusal);
  EXPECT_EQ(empty.refusal->kind, Kind::kMissing);
  enter("volume");
  EXPECT_EQ(namedVolume(std::string("Applications")).folder->path,
            namedFolder(tree.path("volume/Applications")).folder->path);
}

// A folder that the one who names it cannot reach is refused with the system's reason, not taken
// as missing: the tree is root's and private.
TEST_F(Named, AFolderOutOfReachIsRefusedWithTheSystemsReason) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
  const std::string volume = tree.path("volume");
  const platform::testing::ChildOutcome outcome =
      platform::testing::runInChild([&](std::string& skipReason) -> std::string {
        if (!platform::testing::dropRootRights(skipReason)) return "";
        const NamedFolder named = namedFolder(volume);
        if (named.folder) return "taken";
        return refusalReason(*named.refusal);
      });
  ASSERT_NE(outcome.kind, platform::testing::ChildOutcome::Kind::kFailed) << outcome.text;
  if (outcome.kind == platform::testing::ChildOutcome::Kind::kSkipped) GTEST_SKIP() << outcome.text;
  EXPECT_EQ(outcome.text, std::strerror(EACCES));
}

// The home folder of the password database, as the system gives it to the effective user.
std::optional<std::string> accountHome() {
  const passwd* entry = ::getpwuid(::geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return std::nullopt;
  return std::string(entry->pw_dir);
}

TEST_F(Named, HomeIsAnAbsoluteHomeElseTheAccountsOwn) {
  const struct {
    std::optional<std::string> home;  // HOME; none for unset
    std::optional<std::string> folder;
  } cases[] = {
      {tree.path("elsewhere"), tree.path("elsewhere")},
      {tree.path("elsewhere") + "//./", tree.path("elsewhere")},
      {"/", "/"},
      // Read from another working folder, a relative HOME would be another folder.
      {"elsewhere", accountHome()},
      {"", accountHome()},
      {std::nullopt, accountHome()},
  };
  enter("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home.value_or("(unset)"));
    if (c.home)
      ::setenv("HOME", c.home->c_str(), 1);
    else
      ::unsetenv("HOME");
    EXPECT_EQ(homeFolder(), c.folder);
  }
}

TEST_F(Named, ATildeStandsForTheHomeFolderOnlyAtTheStart) {
  const struct {
    const char* home;
    const char* path;
    std::string read;
  } cases[] = {
      {"/home/someone", "~", "/home/someone"},
      {"/home/someone/", "~/Volumes/X", "/home/someone/Volumes/X"},
      {"/", "~/x", "/x"},
      {"/home/someone", "~other/x", "~other/x"},
      {"/home/someone", "a/~/x", "a/~/x"},
      {"/home/someone", "/~", "/~"},
      // A relative HOME is no home: "~" is the account's, as the log's folder is.
      {"relative/home", "~/x", accountHome() ? *accountHome() + "/x" : "~/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(withHomeFolder(c.path), c.read);
  }
}

// With the working folder gone, a relative name has nothing to be read from: it stays as given,
// rather than being taken from the root folder, where another folder of that name may be.
TEST_F(Named, ARelativeNameWithoutAWorkingFolderStaysAsGiven) {
  enter("elsewhere");
  EXPECT_EQ(workingFolder(), tree.path("elsewhere"));
  EXPECT_EQ(absoluteName("./../volume/Applications/.."), tree.path("volume"));
  ASSERT_EQ(::rmdir(tree.path("elsewhere").c_str()), 0);
  EXPECT_EQ(workingFolder(), std::nullopt);
  EXPECT_EQ(absoluteName("tmp"), "tmp");
  EXPECT_EQ(browsedPath("tmp", ""), "tmp");
  EXPECT_EQ(completePath("tm", "", Quoting::kShellWord).insertion, "");
  const NamedFolder named = namedFolder("tmp");
  EXPECT_FALSE(named.folder);
  EXPECT_EQ(named.path, "tmp");
}

TEST_F(Named, ADestinationIsReadAsTypedWithTheHomeFolder) {
  ::setenv("HOME", tree.path("volume").c_str(), 1);
  const struct {
    const char* typed;
    std::optional<std::string> path;
  } cases[] = {
      {"  /Vol\\033x\\u00a0 ", "/Vol\x1bx\xc2\xa0"},
      {"/it's \"q\"", "/it's \"q\""},
      {"relative", "relative"},
      {"~", tree.path("volume")},
      {" ~/Applications\t", tree.path("volume/Applications")},
      {"", std::nullopt},
      {" \t\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(destinationPath(c.typed), c.path);
  }
}

// The reasons go to the automation interface in English and to a person in their language, in
// the sentence of the command line and of the wizard alike.
TEST_F(Named, EachRefusalIsWordedOnceInEnglishAndInTheUsersLanguage) {
  const struct {
    FolderRefusal refusal;
    const char* english;
    const char* german;
  } cases[] = {
      {{Kind::kMissing}, "there is no such folder", "diesen Ordner gibt es nicht"},
      {{Kind::kNotAFolder}, "that is not a folder", "das ist kein Ordner"},
  };
  const auto environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "LANGUAGE") return std::string("de");
    return std::nullopt;
  };
  ASSERT_EQ(useLanguage(environment, INSTALLPANE_LOCALE_DIR), "de");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.english);
    EXPECT_EQ(refusalReason(c.refusal), c.english);
    EXPECT_EQ(refusedFolderText("/mnt/x", c.refusal), std::string("\"/mnt/x\": ") + c.german);
    EXPECT_EQ(refusedDestination("/mnt/x", refusalReason(c.refusal)),
              std::string("/mnt/x kann nicht das Ziel sein: ") + c.german + ".");
  }
  EXPECT_EQ(refusalReason({Kind::kUnresolved, ELOOP}), std::strerror(ELOOP));
  ::unsetenv("LANGUAGE");
}

}  // namespace
}  // namespace host
