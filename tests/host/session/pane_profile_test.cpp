// Another pane's profile, as the host reads it from the pane bundle's Info.plist without loading
// its library.
#include <gtest/gtest.h>

#include <string>

#include "host/session/pane_plugin.h"
#include "tests/support/bundle_tree.h"

namespace host {
namespace {

struct Key {
  const char* name;
  const char* value;
};

// An Info.plist of the pane class Other with the six constants, value replacing one of them
// (named by key; null drops it).
std::string infoPlist(const std::string& key = "", const char* value = "") {
  const Key keys[] = {{"cCSAppId", "org.example.Other"},        {"cCSAppFolder", "Other &amp; Co"},
                      {"cCSAppDisplayName", "Other &lt;9&gt;"}, {"cCSBundleVersionDivFactor", "-7"},
                      {"cCSVersionSupported", "-2147483648"},   {"cRecursiveDirDepth", "0"}};
  std::string plist =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
      "<key>CFBundleExecutable</key><string>Other.so</string>"
      "<key>NSPrincipalClass</key><string>Other</string>";
  for (const Key& k : keys) {
    const bool replaced = key == k.name;
    if (replaced && value == nullptr) continue;
    plist += std::string("<key>") + k.name + "</key><string>" + (replaced ? value : k.value) +
             "</string>";
  }
  return plist + "</dict></plist>";
}

TEST(PaneProfile, IsReadFromTheBundlesInfoPlist) {
  tests::BundleTree tree;
  tree.file("Other.bundle/Contents/Info.plist", infoPlist());
  const PaneProfileRead read = paneProfileOf(tree.path("Other.bundle"), "Other");
  ASSERT_TRUE(read.profile) << read.error;
  EXPECT_EQ(*read.profile,
            (finder::PaneProfile{
                "Other", {"org.example.Other", "Other & Co", "Other <9>", -7, -2147483648, 0}}));
}

// The program's own pane is its own profile, whatever the bundle says or whether it is there.
TEST(PaneProfile, TheProgramsOwnPaneIsTheBuildsProfile) {
  tests::BundleTree tree;
  const PaneProfileRead read = paneProfileOf(tree.path("missing"), kPaneClassName);
  ASSERT_TRUE(read.profile) << read.error;
  EXPECT_EQ(*read.profile, finder::builtInPane());
}

TEST(PaneProfile, ABundleThatDoesNotSayItIsOneLineNamingTheKey) {
  const struct {
    std::string key;
    const char* value;  // null: the key is missing
  } cases[] = {
      {"cCSAppId", nullptr},
      {"cCSAppId", ""},
      {"cCSAppFolder", nullptr},
      {"cCSAppDisplayName", ""},
      {"cCSBundleVersionDivFactor", nullptr},
      // The version rule divides by it; the lowest version divided by -1 overflows.
      {"cCSBundleVersionDivFactor", "0"},
      {"cCSBundleVersionDivFactor", "-1"},
      {"cCSBundleVersionDivFactor", "1e3"},
      {"cCSVersionSupported", " 7"},
      {"cCSVersionSupported", "+7"},
      {"cCSVersionSupported", "2147483648"},
      {"cRecursiveDirDepth", "1.5"},
      {"cRecursiveDirDepth", nullptr},
  };
  for (const auto& c : cases) {
    tests::BundleTree tree;
    tree.file("Other.bundle/Contents/Info.plist", infoPlist(c.key, c.value));
    const std::string bundle = tree.path("Other.bundle");
    const PaneProfileRead read = paneProfileOf(bundle, "Other");
    SCOPED_TRACE(c.key + "=" + (c.value ? c.value : "(missing)"));
    EXPECT_FALSE(read.profile);
    EXPECT_EQ(read.error, "pane bundle \"" + bundle + "\": Info.plist gives no usable " + c.key);
  }

  tests::BundleTree tree;
  tree.file("Other.bundle/Contents/Info.plist", infoPlist());
  const std::string bundle = tree.path("Other.bundle");
  const PaneProfileRead another = paneProfileOf(bundle, "Else");
  EXPECT_FALSE(another.profile);
  EXPECT_EQ(another.error,
            "pane bundle \"" + bundle + "\": Info.plist names no NSPrincipalClass Else");
  const PaneProfileRead none = paneProfileOf(tree.path("missing"), "Other");
  EXPECT_FALSE(none.profile);
  EXPECT_EQ(none.error, "pane bundle \"" + tree.path("missing") + "\": no such bundle");
}

}  // namespace
}  // namespace host
