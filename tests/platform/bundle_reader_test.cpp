#include "platform/bundle_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(InstallationFolder, IsTheBundlePathWithoutItsLastComponent) {
  const struct {
    const char* bundlePath;
    const char* folder;
  } cases[] = {
      {"/Applications/Acme InDesign CC 2014.app", "/Applications"},
      {"/Volumes/Data/Applications/InDesign A/InDesign.app",
       "/Volumes/Data/Applications/InDesign A"},
      {"/InDesign.app", "/"},
      {"/", "/"},
      {"/Applications/InDesign.app/", "/Applications"},
      {"/Applications//InDesign.app", "/Applications"},
      {"//InDesign.app", "/"},
      {"/Applications//Acme//InDesign.app", "/Applications/Acme"},
      // "." gives the folder the plain path would, so one folder has one text; so does ".." after
      // the root.
      {"/Applications/Acme/./InDesign.app", "/Applications/Acme"},
      {"/Applications/./Acme/InDesign.app/.", "/Applications/Acme"},
      {"/../Applications/InDesign.app", "/Applications"},
      // Any other ".." may follow a link, which text cannot tell: it stays as written (the reader
      // resolves it first), so the folder still names the one that holds the bundle.
      {"/Volumes/link/../B/InDesign.app", "/Volumes/link/../B"},
      {"/Applications/./Acme/../InDesign.app/.", "/Applications/Acme/.."},
      {"/Applications/A.app/Contents/..", "/Applications/A.app/Contents/../.."},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::installationFolder(c.bundlePath), c.folder);
}

TEST(ApplicationBundleName, EndsInAppAfterANameAndCaseCounts) {
  const struct {
    const char* name;
    bool bundle;
  } cases[] = {
      {"InDesign.app", true},
      {"x.app", true},
      {"a.b.app", true},
      {"..app", true},
      {".app", false},
      {"app", false},
      {"", false},
      {"InDesign.APP", false},
      {"InDesign.App", false},
      {"InDesign.app.", false},
      {"InDesign.appx", false},
      {"InDesign app", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::isApplicationBundleName(c.name), c.bundle) << c.name;
}

}  // namespace
