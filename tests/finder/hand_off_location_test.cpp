#include "finder/hand_off_location.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

TEST(HandOffLocation, VolumePrefixCountsCharactersNotBytes) {
  const struct {
    std::optional<std::string> target;
    std::string prefix;
  } cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"/", ""},
      {".", ""},
      {"a", ""},
      {"\xC3\xA9", ""},          // one character in two bytes
      {"\xE4\xB8\xAD", ""},      // one character in three bytes
      {"\xE4\xB8", "\xE4\xB8"},  // a cut character is two stray bytes
      {"\xFF", ""},
      {"\x80\x80", "\x80\x80"},  // two stray continuation bytes
      {"/V", "/V"},
      {"/Volumes/Data/", "/Volumes/Data/"},  // no separator removed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::volumePrefix(c.target), c.prefix) << ::testing::PrintToString(c.target);
  }
}

TEST(HandOffLocation, PathsArePlainConcatenations) {
  EXPECT_EQ(finder::handOffLinkPath("", "InDesignCC2014"), "/private/tmp/InDesignCC2014");
  EXPECT_EQ(finder::handOffLinkPath("/Volumes/Data", "InDesignCC2014"),
            "/Volumes/Data/private/tmp/InDesignCC2014");
  EXPECT_EQ(finder::privateFolderPath("/Volumes/Data"), "/Volumes/Data/private");
  EXPECT_EQ(finder::temporaryFolderPath(""), "/private/tmp");
  EXPECT_EQ(finder::handOffLinkBelowVolume("InDesignCC2014"), "private/tmp/InDesignCC2014");
  EXPECT_EQ(finder::volumeFolderPath(""), "/");
  EXPECT_EQ(finder::volumeFolderPath("/Volumes/Data/"), "/Volumes/Data/");
}

// A folder keeps the hand-off when no one but root and the pane's user can replace the link in it.
TEST(HandOffLocation, AFolderKeepsTheHandOffWhenNoOneElseCanReplaceTheLink) {
  constexpr std::uint32_t kUser = 501;
  const struct {
    std::uint32_t owner;
    std::uint32_t mode;
    bool keeps;
  } cases[] = {
      {0, 01777, true},    {0, 0755, true},      {kUser, 0700, true},  {kUser, 01777, true},
      {0, 0777, false},    {0, 0775, false},     {0, 0757, false},     {0, 03777, true},
      {1000, 0755, false}, {1000, 01777, false}, {kUser, 0777, false}, {0, 0745, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(finder::keepsHandOff(c.owner, c.mode, kUser), c.keeps)
        << c.owner << " " << std::oct << c.mode;
  }
}

}  // namespace
