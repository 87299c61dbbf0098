#include "host/session/browse_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "tests/support/bundle_tree.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every demo path has spaces; the volume has an Applications folder, the other none.
class BrowsePaths : public ::testing::Test {
 protected:
  BrowsePaths() {
    tree.folder("My Volume/Applications/Acme InDesign CC 2014/Acme InDesign CC 2014.app")
        .folder("My Volume/Applications/Acme Other")
        .file("My Volume/Applications/Acme notes.txt", "")
        .folder("My Volume/Applications/.hidden")
        .folder("No Apps")
        .folder("My Volume/Elsewhere/Deep")
        .link("My Volume/Applications/Linked", "../Elsewhere/Deep");
  }
  std::string applications() const { return tree.path("My Volume/Applications"); }

  tests::BundleTree tree;
};

TEST_F(BrowsePaths, StartInTheDestinationsApplicationsFolder) {
  EXPECT_EQ(browseStartFolder(tree.path("My Volume")), applications());
  EXPECT_EQ(browseStartFolder(tree.path("No Apps")), tree.path("No Apps"));
}

struct TypedCase {
  const char* typed;
  const char* relativeToTree;  // what the pane gets, below the tree; "" for nothing
};

class BrowsedPath : public BrowsePaths, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(BrowsedPath, IsAbsoluteAndNormalised) {
  const std::string got = browsedPath(GetParam().typed, applications());
  const std::string expected =
      *GetParam().relativeToTree == '\0' ? std::string() : tree.path(GetParam().relativeToTree);
  EXPECT_EQ(got, expected) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(
    Typed, BrowsedPath,
    ::testing::Values(TypedCase{"Acme Other", "My Volume/Applications/Acme Other"},
                      TypedCase{"  ./Acme Other/  ", "My Volume/Applications/Acme Other"},
                      TypedCase{"\"Acme Other\"", "My Volume/Applications/Acme Other"},
                      TypedCase{"'Acme Other'", "My Volume/Applications/Acme Other"},
                      TypedCase{"Acme\\ Other", "My Volume/Applications/Acme Other"},
                      TypedCase{"../Applications//Acme InDesign CC 2014/../Acme Other",
                                "My Volume/Applications/Acme Other"},
                      // ".." after a link is the parent of its target, as the system has it.
                      TypedCase{"Linked/../Deep", "My Volume/Elsewhere/Deep"},
                      TypedCase{"'Linked/..'", "My Volume/Elsewhere"},
                      // Where nothing is, ".." cannot be known and stays.
                      TypedCase{"Acme Other/x/..", "My Volume/Applications/Acme Other/x/.."},
                      TypedCase{"..", "My Volume"}, TypedCase{"", ""}, TypedCase{"   ", ""}));

TEST_F(BrowsePaths, AnAbsolutePathAndTheHomeFolderIgnoreTheStart) {
  EXPECT_EQ(browsedPath(tree.path("No Apps") + "/.", applications()), tree.path("No Apps"));
  const char* home = getenv("HOME");
  const std::string saved = home ? home : "";
  setenv("HOME", tree.path("No Apps").c_str(), 1);
  EXPECT_EQ(browsedPath("~", applications()), tree.path("No Apps"));
  EXPECT_EQ(browsedPath("~/../My Volume/./", applications()), tree.path("My Volume"));
  setenv("HOME", saved.c_str(), 1);
}

TEST_F(BrowsePaths, CompletionGoesAcrossSpaces) {
  // From the start folder, a name with spaces in it; a folder's completion ends in its slash.
  EXPECT_THAT(pathCompletions("Acme", applications()),
              ElementsAre("Acme InDesign CC 2014/", "Acme Other/", "Acme notes.txt"));
  EXPECT_THAT(pathCompletions("Acme I", applications()), ElementsAre("Acme InDesign CC 2014/"));
  EXPECT_THAT(pathCompletions("Acme InDesign CC 2014/", applications()),
              ElementsAre("Acme InDesign CC 2014/Acme InDesign CC 2014.app/"));
  // An absolute path through folders with spaces, typed with quotes or escapes.
  const std::string volume = tree.path("My Volume");
  EXPECT_THAT(pathCompletions(volume + "/Applications/Acme O", ""),
              ElementsAre(volume + "/Applications/Acme Other/"));
  const std::string escaped = tree.path("My\\ Volume/Applications/Acme\\ O");
  EXPECT_THAT(pathCompletions(escaped, ""), ElementsAre(escaped + "ther/"));
  const std::string quoted = "\"" + volume + "/Applications/Acme O";
  EXPECT_THAT(pathCompletions(quoted, ""), ElementsAre(quoted + "ther/"));
}

TEST_F(BrowsePaths, CompletionAfterALinksDotDotListsTheFolderTheSystemOpens) {
  EXPECT_THAT(pathCompletions("Linked/../", applications()), ElementsAre("Linked/../Deep/"));
}

TEST_F(BrowsePaths, CompletionShowsHiddenEntriesOnlyWhenAskedAndNothingForNoFolder) {
  EXPECT_THAT(pathCompletions(".", applications()), ElementsAre(".hidden/"));
  EXPECT_THAT(pathCompletions("Nothing/", applications()), IsEmpty());
  EXPECT_THAT(pathCompletions("Zed", applications()), IsEmpty());
}

}  // namespace
}  // namespace host
