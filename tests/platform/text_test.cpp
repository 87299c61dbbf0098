#include "platform/text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using platform::containsIgnoringCase;
using platform::equalsIgnoringCase;
using platform::leadingIntValue;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(LeadingIntValue, ReadsTheNumberAtTheStart) {
  const struct {
    std::string text;
    std::int32_t value;
  } cases[] = {
      {"10500", 10500},
      {"10500.3", 10500},
      {"10.5", 10},
      {"", 0},
      {"abc", 0},
      {"v10500", 0},
      {" \t\n\v\f\r10999", 10999},
      {"+10000", 10000},
      {"-10000", -10000},
      {"- 5", 0},
      {"+-5", 0},
      {"12 34", 12},
      {"0010500", 10500},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"100000000000000010500", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"-99999999999999999999", kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(leadingIntValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(IgnoringCase, EqualityFoldsUnicodeWithoutNormalising) {
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"/Volumes/DONNÉES", "/Volumes/données", true},
      {"com.adobe.indesign", "com.adobe.InDesign", true},
      {"com.adobe.InDesign.helper", "com.adobe.InDesign", false},
      {"straße", "STRASSE", true},
      {"\u00e9", "e\u0301", false},  // composed and decomposed é: no normalisation
      {"I", "\u0131", false},        // no Turkish locale: I does not fold to dotless i
      {"", "", true},
      {"a", "", false},
      {"a\xff"
       "b",
       "A\xff"
       "B",
       true},
      {"\xff", "\xfe", false},
      {"\xc3", "\xc3\xa9", false},
      {"\xed\xa0\x80", "\xed\xa0\x81", false},  // encoded surrogates are invalid too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(IgnoringCase, SearchFindsTheKeywordAnywhereInAnyCase) {
  const struct {
    std::string haystack, needle;
    bool found;
  } cases[] = {
      {"/Applications/InDesign A", "InDesign", true},
      {"/Applications/myindesigntools", "InDesign", true},
      {"/Volumes/INDESIGN HD/Applications/Utilities", "InDesign", true},
      {"/Applications/In Design", "InDesign", false},
      {"/Applications/Utilities", "InDesign", false},
      {"/Volumes/DONNÉES/x", "données", true},
      {"STRASSE", "ß", true},
      {"In", "InDesign", false},
      {"anything", "", true},
      // U+10080 is F0 90 82 80; a stray continuation byte is not a part of it.
      {"/Applications/\xf0\x90\x82\x80", "\x80", false},
      {"/Applications/\x80", "\x80", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(containsIgnoringCase(c.haystack, c.needle), c.found)
        << c.haystack << " / " << c.needle;
  }
}

}  // namespace
