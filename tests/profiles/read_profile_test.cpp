// A profile that cannot make a working pane is refused when the build is configured, in one line
// that names its file and what is wrong; one that can is taken. profiles/read_profile.cmake is run
// by cmake -P over small profiles, as the configure step includes it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"

namespace {

// Every value a profile gives, all of them good; a case adds lines that change one.
const std::string kGoodProfile = R"(set(PROFILE_APP_ID "com.example.Layout")
set(PROFILE_APP_FOLDER "Layout")
set(PROFILE_APP_DISPLAY_NAME "Layout 3")
set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 300)
set(PROFILE_VERSION_SUPPORTED 3)
set(PROFILE_RECURSIVE_DIR_DEPTH 0)
set(PROFILE_PANE_CLASS "Layout3")
set(PROFILE_DEMO_VENDOR "Studio")
set(PROFILE_DEMO_LATER_NAME "Layout 4")
set(PROFILE_DEMO_SIBLING_NAME "Layout Server 3")
set(PROFILE_DEMO_SIBLING_ID "com.example.LayoutServer")
)";

// The definitions stand before -P because cmake hands a script only those given ahead of it. The
// profile may be a bare name or a path, and folder becomes the working directory.
// INSTALLPANE_SOURCE_DIR has to be a string literal, since it is joined to its neighbours at
// compile time.
process_run::Result readProfile(const std::string& profile, const std::string& folder) {
  return process_run::run(
      CMAKE_COMMAND,
      {"-DPROJECT_SOURCE_DIR=" INSTALLPANE_SOURCE_DIR, "-DINSTALLPANE_PROFILE=" + profile, "-P",
       INSTALLPANE_SOURCE_DIR "/profiles/read_profile.cmake"},
      process_run::Options().withFolder(folder));
}

// A last line without a newline still counts, and empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Refusal {
  const char* name;
  // A doubled backslash reaches CMake as one, and CMake then makes the tab or newline. The delete
  // character is written by C++ itself, and the d after it is spelled \x64, because a plain d
  // would be taken as another digit of \x7f.
  std::string change;  // CMake lines read after the good profile's
  // The whole text after the file's name, compared to its end and not merely searched for.
  std::string reason;
};

class ProfileRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(ProfileRefused, InOneLineThatNamesTheFileAndTheFault) {
  const Refusal& c = GetParam();
  tests::BundleTree tree;
  // A long folder name: CMake wraps a long message unless told not to.
  const std::string relative = std::string(120, 'f') + "/profile.cmake";
  // In CMake a later set replaces an earlier one, so the appended lines win and the other values
  // stay good.
  tree.file(relative, kGoodProfile + c.change);
  const std::string profile = tree.path(relative);

  const process_run::Result ran = readProfile(profile, tree.root());
  EXPECT_EQ(ran.exitCode, 1) << ran.out << ran.err;
  const std::string expected = "profile " + profile + ": " + c.reason;
  // CMake puts lines of its own around an error, so lines without the profile's path are passed
  // over. Exactly one may name it, which rules out a second complaint about the same fault.
  int naming = 0;
  for (const std::string& line : linesOf(ran.err)) {
    if (line.find(profile) == std::string::npos) continue;
    ++naming;
    // CMake indents the text of an error, so leading spaces are dropped. The rest must match in
    // full, and a message broken over two lines would fail here.
    EXPECT_EQ(line.substr(line.find_first_not_of(' ')), expected);
  }
  EXPECT_EQ(naming, 1) << ran.err;
  // This is how the line for an accepted profile begins, so the refusal has to come before it is
  // printed.
  EXPECT_EQ(ran.out.find("Target profile"), std::string::npos) << ran.out;
}

// The numbers sit at the edges of the rules. A 32-bit version goes up to 2147483647, which divided
// by 1000000000 gives 2, and down to -2147483648, which gives -2, so no version yields -3. Divided
// by -1, the lowest version would become 2147483648, one more than 32 bits hold, and the same
// number is refused as a supported version. The class name of 242 characters is one over the 241
// allowed. GoogleTest accepts only letters, digits and underscores in the generated names, and
// each must be unique.
INSTANTIATE_TEST_SUITE_P(
    Faults, ProfileRefused,
    ::testing::Values(
        Refusal{"DivisorZero", "set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 0)",
                "PROFILE_BUNDLE_VERSION_DIV_FACTOR is 0, and the version rule divides by it"},
        Refusal{"DivisorMinusOne", "set(PROFILE_BUNDLE_VERSION_DIV_FACTOR -1)",
                "PROFILE_BUNDLE_VERSION_DIV_FACTOR is -1, and the lowest version divided by it "
                "overflows"},
        Refusal{"QuotientNoVersionGives",
                "set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 1000000000)\n"
                "set(PROFILE_VERSION_SUPPORTED -3)",
                "no 32-bit version divided by PROFILE_BUNDLE_VERSION_DIV_FACTOR 1000000000 gives "
                "PROFILE_VERSION_SUPPORTED -3"},
        Refusal{"EmptyIdentifier", "set(PROFILE_APP_ID \"\")",
                "PROFILE_APP_ID is missing or empty"},
        Refusal{"MissingDisplayName", "unset(PROFILE_APP_DISPLAY_NAME)",
                "PROFILE_APP_DISPLAY_NAME is missing or empty"},
        Refusal{"ClassWithAHyphen", "set(PROFILE_PANE_CLASS \"Layout-3\")",
                "PROFILE_PANE_CLASS \"Layout-3\" is not an identifier"},
        Refusal{"ClassStartingWithADigit", "set(PROFILE_PANE_CLASS \"3Layout\")",
                "PROFILE_PANE_CLASS \"3Layout\" is not an identifier"},
        Refusal{"ClassNotAscii", "set(PROFILE_PANE_CLASS \"Layoüt\")",
                "PROFILE_PANE_CLASS \"Layoüt\" is not an identifier"},
        Refusal{"ClassAKeyword", "set(PROFILE_PANE_CLASS \"class\")",
                "PROFILE_PANE_CLASS \"class\" is a C++ keyword, not an identifier"},
        Refusal{"ClassTooLongForTheLinksTemporaryName",
                "set(PROFILE_PANE_CLASS \"" + std::string(242, 'L') + "\")",
                "PROFILE_PANE_CLASS is 242 characters long, and the hand-off link's temporary "
                "name leaves it 241"},
        Refusal{"DisplayNameWithASlash", "set(PROFILE_APP_DISPLAY_NAME \"Layout/3\")",
                "PROFILE_APP_DISPLAY_NAME \"Layout/3\" holds a /"},
        Refusal{"KeywordWithASlash", "set(PROFILE_APP_FOLDER \"../Layout\")",
                "PROFILE_APP_FOLDER \"../Layout\" holds a /"},
        Refusal{"DisplayNameWithATab", "set(PROFILE_APP_DISPLAY_NAME \"Layout\\t3\")",
                "PROFILE_APP_DISPLAY_NAME holds a control character"},
        Refusal{"IdentifierWithANewline", "set(PROFILE_APP_ID \"com.example\\nLayout\")",
                "PROFILE_APP_ID holds a control character"},
        Refusal{"VendorWithADelete", "set(PROFILE_DEMO_VENDOR \"Stu\x7f\x64io\")",
                "PROFILE_DEMO_VENDOR holds a control character"},
        Refusal{"DepthNotWhole", "set(PROFILE_RECURSIVE_DIR_DEPTH 1.5)",
                "PROFILE_RECURSIVE_DIR_DEPTH \"1.5\" is not a 32-bit whole number"},
        Refusal{"QuotientBeyond32Bits", "set(PROFILE_VERSION_SUPPORTED 2147483648)",
                "PROFILE_VERSION_SUPPORTED \"2147483648\" is not a 32-bit whole number"},
        Refusal{"DivisorWithALeadingZero", "set(PROFILE_BUNDLE_VERSION_DIV_FACTOR 0300)",
                "PROFILE_BUNDLE_VERSION_DIV_FACTOR \"0300\" is not a 32-bit whole number"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The two shipped profiles, and the good one of the cases above: a depth of 0 and a divisor that
// does not divide the versions evenly are values a pane can work with.
TEST(ProfileTaken, NamesTheTargetAndItsPane) {
  tests::BundleTree tree;
  tree.file("good.cmake", kGoodProfile);
  // The shipped profiles are asked for by bare name and the good one by its full path, so both
  // ways of naming a profile are covered.
  const struct {
    std::string profile;
    std::string line;
  } cases[] = {
      {"InDesignCC2014",
       "-- Target profile: InDesign CC 2014 (com.adobe.InDesign), pane InDesignCC2014"},
      {"AcmeLayout7",
       "-- Target profile: Acme Layout 7 (com.example.AcmeLayout), pane AcmeLayout7"},
      {tree.path("good.cmake"), "-- Target profile: Layout 3 (com.example.Layout), pane Layout3"},
  };
  for (const auto& c : cases) {
    const process_run::Result ran = readProfile(c.profile, tree.root());
    EXPECT_EQ(ran.exitCode, 0) << c.profile << ": " << ran.err;
    // A status message goes to standard output with "-- " in front. Comparing all of the output
    // shows that nothing else is printed.
    EXPECT_EQ(ran.out, c.line + "\n") << c.profile;
    // A warning would not change the exit code, but it would show up here.
    EXPECT_EQ(ran.err, "") << c.profile;
  }
}

TEST(ProfileTaken, NotWhenThereIsNoSuchProfile) {
  tests::BundleTree tree;
  // The working directory is a new, empty tree, so the name cannot happen to match a file there.
  const process_run::Result ran = readProfile("NoSuchTarget", tree.root());
  EXPECT_EQ(ran.exitCode, 1);
  // Searched for in the whole error output, because CMake adds its own lines around it. A line
  // break inside the message would make the search fail.
  EXPECT_NE(ran.err.find("INSTALLPANE_PROFILE NoSuchTarget: no such profile in profiles/ nor such "
                         "a file"),
            std::string::npos)
      << ran.err;
}

}  // namespace
