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
      // "." and ".." give the folder the plain path would, so one folder has one text.
      {"/Applications/A.app/Contents/..", "/Applications"},
      {"/Applications/./Acme/../InDesign.app/.", "/Applications"},
      {"/Applications/Acme/./InDesign.app", "/Applications/Acme"},
      {"/../Applications/InDesign.app", "/Applications"},
      {"/Applications/InDesign.app/..", "/"},
      // Links are not looked at: a ".." after one is taken as written.
      {"/Volumes/link/../B/InDesign.app", "/Volumes/B"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::installationFolder(c.bundlePath), c.folder);
}

}  // namespace
