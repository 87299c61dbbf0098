/*
 * Checks functions that join, split and normalise paths as text, using tables of inputs and
 * expected results. Normalising can also be given a resolver, which is asked where ".." leads
 * after a folder; the last test passes one that records each question, so both the result and the
 * calls are checked.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::normalPath;

TEST(ChildPath, JoinsWithOneSlash) {
  const struct {
    const char *folder, *name, *path;
  } cases[] = {
      {"/", "Applications", "/Applications"},
      {"/Applications", "InDesign.app", "/Applications/InDesign.app"},
      {"/Applications/", "InDesign.app", "/Applications/InDesign.app"},
      {"/a", "Contents/Info.plist", "/a/Contents/Info.plist"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::childPath(c.folder, c.name), c.path) << c.folder;
}

// The root is its own parent, and a bare name has "." as its parent, so parentPath gives a usable
// folder for both.
TEST(ParentPath, TakesTheLastComponentAway) {
  const struct {
    const char *path, *parent, *last;
  } cases[] = {
      {"/", "/", ""},
      {"/Applications", "/", "Applications"},
      {"/Applications/InDesign.app", "/Applications", "InDesign.app"},
      {"InDesign.app", ".", "InDesign.app"},
      {"a/b", "a", "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::parentPath(c.path), c.parent) << c.path;
    EXPECT_EQ(platform::lastComponent(c.path), c.last) << c.path;
  }
}

// Only the slash separates: spaces and backslashes stay part of a name. Dots are returned as they
// are, so callers have to deal with ".." themselves.
TEST(PathComponents, LeaveOutTheEmptyOnesAndKeepDots) {
  using Names = std::vector<std::string_view>;
  const struct {
    const char* path;
    Names components;
  } cases[] = {
      {"", {}},
      {"/", {}},
      {"//", {}},
      {"a", {"a"}},
      {"/a/b", {"a", "b"}},
      {"a//b/", {"a", "b"}},
      {"./a/../b", {".", "a", "..", "b"}},
      {"/ spaced /back\\slash", {" spaced ", "back\\slash"}},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::pathComponents(c.path), c.components) << c.path;
}

TEST(IsEntryName, RefusesEveryNameThatLeadsOutOfItsFolder) {
  using namespace std::string_view_literals;
  // The sv literals carry their length, so the names below keep their NUL characters; as a plain C
  // string, "de\0.strings" would shrink to "de", which is accepted.
  for (const std::string_view name : {"de"sv, "..."sv, ".hidden"sv, "back\\slash"sv}) {
    EXPECT_TRUE(platform::isEntryName(name)) << name;
  }
  for (const std::string_view name :
       {""sv, "."sv, ".."sv, "a/b"sv, "/"sv, "de\0.strings"sv, "\0"sv}) {
    EXPECT_FALSE(platform::isEntryName(name)) << name;
  }
}

TEST(NormalPath, DropsWhatNamesNothingAndKeepsDotDotAsWritten) {
  const struct {
    const char *path, *normal;
  } cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"/./", "/"},
      {"/Applications/", "/Applications"},
      {"/a//b/./c/.", "/a/b/c"},
      {"/a/.b/..c/...", "/a/.b/..c/..."},
      // The root is its own parent, whatever is there.
      {"/..", "/"},
      {"/../../a", "/a"},
      // Without the file system, "a/.." may be a link's target's parent: it stays, and so does
      // everything after it, however it could be folded.
      {"/a/../b", "/a/../b"},
      {"/a/b/../../c", "/a/b/../../c"},
      {"/a/../b/./c//..", "/a/../b/c/.."},
      {"", "."},
      {".", "."},
      {"./a/", "a"},
      {"../a", "../a"},
      {"../../a/..", "../../a/.."},
      {"a/../b", "a/../b"},
  };
  // Without a resolver, only a ".." directly at the root is folded: "/../../a" becomes "/a", while
  // "/a/../b" stays as written.
  for (const auto& c : cases) EXPECT_EQ(normalPath(c.path), c.normal) << c.path;
}

TEST(NormalPath, AsksTheResolverForEachDotDotAfterAComponentUntilOneStays) {
  std::vector<std::string> asked;
  // Resolves ".." after "/a/l" to "/x" and knows nothing of "/x/missing".
  const platform::ParentResolver parentOf = [&asked](const std::string& folder) {
    asked.push_back(folder);
    return folder == "/a/l" ? std::optional<std::string>("/x") : std::nullopt;
  };
  // "." and the doubled slash go first, so the resolver is asked about "/a/l"; its answer "/x"
  // replaces that part and b is appended.
  EXPECT_EQ(normalPath("/a/./l//../b", parentOf), "/x/b");
  // The leading ".." vanishes at the root and "/a/l" becomes "/x" again. The resolver has no
  // answer for "/x/missing", so that ".." stays, and so does the later one after c, without a
  // question.
  EXPECT_EQ(normalPath("/../a/l/../missing/../c/..", parentOf), "/x/missing/../c/..");
  EXPECT_EQ(asked, (std::vector<std::string>{"/a/l", "/a/l", "/x/missing"}));
  // A relative path has no folder to ask about.
  EXPECT_EQ(normalPath("a/l/../b", parentOf), "a/l/../b");
  // Still the three questions from above, so the relative path asked none.
  EXPECT_EQ(asked.size(), 3u);
}

}  // namespace
