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
  };
  for (const auto& c : cases) EXPECT_EQ(platform::installationFolder(c.bundlePath), c.folder);
}

}  // namespace
