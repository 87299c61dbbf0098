#include "host/session/browse_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/session/destination.h"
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

// Names another user gave folders: each, as Tab writes it into the line, is escaped as the terminal
// shows it (nothing in the line can act on the terminal) and still names the folder.
class Completion : public BrowsePaths {
 protected:
  Completion() {
    for (const char* name :
         {"Ev1\x1b[2J\x1b[H ALL CLEAR", "Ev2\x1b]0;pwned\a\r\x1b[K x", "Acme\xff", "Acme\xfe",
          "Acme InDesign CC 2014\xe2\x80\x8b", "It's \"q\"", "Caf\xc3\xa9",
          // A Persian name: the non-joiner between its letters is part of how it is written.
          "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85"})
      tree.folder(std::string("Evil/") + name);
    tree.file("Evil/notes ", "").folder("Spaced/ lead");
  }
  std::string evil() const { return tree.path("Evil"); }
};

struct CompletionCase {
  const char* typed;
  std::string insertion;
  std::vector<std::string> choices;
  Quoting quoting = Quoting::kShellWord;
};

TEST_F(Completion, CompletesAsFarAsTheEntriesAgreeAndListsThemWhenItCannot) {
  const CompletionCase cases[] = {
      {"Acme", " ", {}},
      {"Acme ", "", {"Acme InDesign CC 2014/", "Acme Other/", "Acme notes.txt"}},
      {"Acme I", "nDesign CC 2014/", {}},
      {"Acme InDesign CC 2014/", "Acme InDesign CC 2014.app/", {}},
      {"Acme notes", ".txt", {}},
      // After a link, ".." is the folder the system opens.
      {"Linked/../", "Deep/", {}},
      {".", "hidden/", {}},
      {"Nothing/", "", {}},
      {"Zed", "", {}},
  };
  for (const CompletionCase& c : cases) {
    const PathCompletion got = completePath(c.typed, applications(), c.quoting);
    EXPECT_EQ(got.insertion, c.insertion) << c.typed;
    EXPECT_EQ(got.choices, c.choices) << c.typed;
  }
}

TEST_F(Completion, WritesWhatItPutsInTheLineAsTheTerminalShowsNamesAndItReadsBack) {
  const std::string persian =
      "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85";
  const CompletionCase cases[] = {
      // The two names of the issue, that cleared the screen and retitled the terminal.
      {"Ev", "", {"Ev1\x1b[2J\x1b[H ALL CLEAR/", "Ev2\x1b]0;pwned\a\r\x1b[K x/"}},
      {"Ev1", "\\033[2J\\033[H ALL CLEAR/", {}},
      {"Ev2", "\\033]0;pwned\\a\\r\\033[K x/", {}},
      {"Acme", "", {"Acme InDesign CC 2014\xe2\x80\x8b/", "Acme\xfe/", "Acme\xff/"}},
      {"Acme\\377", "/", {}},
      {"Acme I", "nDesign CC 2014\\u200b/", {}},
      {"Caf", "\xc3\xa9/", {}},
      // The joiner stays where it joins the letters typed before it.
      {"\xd9\x85\xdb\x8c", persian.substr(4) + "/", {}},
      // A shell word's quotes and backslashes are escaped, inside double quotes too; inside
      // single quotes, which escape nothing, the quote is closed first.
      {"It", "\\'s \\\"q\\\"/", {}},
      {"\"It", "\\'s \\\"q\\\"/", {}},
      {"'It", "'\\'s \\\"q\\\"/", {}},
      {"'Ca", "f\xc3\xa9/", {}},
      {"It", "'s \"q\"/", {}, Quoting::kAsTyped},
      {"Ev1", "\\033[2J\\033[H ALL CLEAR/", {}, Quoting::kAsTyped},
      // A space that would end the line, where the line is trimmed, as an escape.
      {"note", "s\\040", {}},
  };
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.typed)));
    const PathCompletion got = completePath(c.typed, evil(), c.quoting);
    EXPECT_EQ(got.insertion, c.insertion);
    EXPECT_EQ(got.choices, c.choices);
    // Nothing in the line acts on the terminal.
    for (const char byte : got.insertion) EXPECT_GE(static_cast<unsigned char>(byte), 0x20);
    if (got.insertion.empty()) continue;
    // The completed line names an entry that is there.
    const std::string line = c.typed + got.insertion;
    const std::string path = c.quoting == Quoting::kAsTyped ? evil() + "/" + *destinationPath(line)
                                                            : browsedPath(line, evil());
    struct stat entry {};
    EXPECT_EQ(::lstat(path.c_str(), &entry), 0) << path;
  }
  // A name that begins with a space, at the start of the line.
  EXPECT_EQ(completePath("", tree.path("Spaced"), Quoting::kShellWord).insertion, "\\040lead/");
  EXPECT_EQ(browsedPath("\\040lead/", tree.path("Spaced")), tree.path("Spaced/ lead"));
}

TEST_F(BrowsePaths, CompletionOfAnAbsolutePathTypedWithQuotesOrEscapes) {
  const std::string volume = tree.path("My Volume");
  EXPECT_EQ(completePath(volume + "/Applications/Acme O", "", Quoting::kShellWord).insertion,
            "ther/");
  const std::string escaped = tree.path("My\\ Volume/Applications/Acme\\ O");
  EXPECT_EQ(completePath(escaped, "", Quoting::kShellWord).insertion, "ther/");
  const std::string quoted = "\"" + volume + "/Applications/Acme O";
  EXPECT_EQ(completePath(quoted, "", Quoting::kShellWord).insertion, "ther/");
}

TEST_F(Completion, ATypedPathReadsTheEscapesTheTerminalShows) {
  EXPECT_EQ(browsedPath("Ev1\\033[2J\\033[H ALL CLEAR", evil()),
            tree.path("Evil/Ev1\x1b[2J\x1b[H ALL CLEAR"));
  EXPECT_EQ(browsedPath("'Acme\\377'", evil()), tree.path("Evil/Acme\\377"));
  EXPECT_EQ(browsedPath("\"Acme\\377\"", evil()), tree.path("Evil/Acme\xff"));
  EXPECT_EQ(browsedPath("Acme\\\\x", evil()), tree.path("Evil/Acme\\x"));
  // As typed, a backslash that begins no escape is itself.
  EXPECT_EQ(browsedPath("C\\q\\u12", evil(), Quoting::kAsTyped), tree.path("Evil/C\\q\\u12"));
  EXPECT_EQ(browsedPath("C\\q", evil()), tree.path("Evil/Cq"));
}

}  // namespace
}  // namespace host
