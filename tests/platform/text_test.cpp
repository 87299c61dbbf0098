#include "platform/text.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Characters are counted as characterCount counts them: a byte that is not UTF-8 is one, and a
// character is never split.
TEST(LeadingCharacters, TakesThatManyCharactersWhole) {
  const struct {
    std::string text;
    std::size_t count;
    std::string expected;
  } cases[] = {
      {"abc", 2, "ab"},
      {"abc", 3, "abc"},
      {"abc", 10, "abc"},
      {"", 1, ""},
      {"abc", 0, ""},
      {"é日本", 2, "é日"},
      {"\xff\xfe"
       "ab",
       3,
       "\xff\xfe"
       "a"},
      {"a\xe6\x97x", 2, "a\xe6"},
      {"😀😀", 1, "😀"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::leadingCharacters(c.text, c.count), c.expected) << c.text << " " << c.count;
    EXPECT_EQ(platform::characterCount(platform::leadingCharacters(c.text, c.count)),
              std::min(c.count, platform::characterCount(c.text)));
  }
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
      {"\u212a", "K", true},         // the Kelvin sign folds to ASCII k
      {"\u017fcan", "SCAN", true},   // and the long s to s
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
      {"/Applications/\u212aeynote", "keynote", true},
      {"/Applications/Keynote", "\u212aEYNOTE", true},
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

struct EscapeCase {
  const char* name;
  std::string text;
  std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

const EscapeCase kEscapeCases[] = {
    {"PlainTextStays", "Acme InDesign CC 2014.app", "Acme InDesign CC 2014.app"},
    {"LettersBeyondAsciiStay",
     "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a",
     "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a"},
    // The name that erased the entry above it and wrote its own in its place.
    {"TerminalCommands", "x\r\x1b[2K  (no other copy found)\x1b[8m",
     "x\\r\\033[2K  (no other copy found)\\033[8m"},
    {"NamedControls", std::string("\a\b\t\n\v\f\r", 7), "\\a\\b\\t\\n\\v\\f\\r"},
    {"OtherControlsInOctal", std::string("a\0b\x01\x1f\x7f", 6), "a\\000b\\001\\037\\177"},
    // A backslash of the name itself cannot pass for an escape.
    {"Backslash", "x\\r", "x\\\\r"},
    // U+009B is a terminal's one-character CSI.
    {"C1Controls",
     "a\xc2\x9b"
     "2Kb\xc2\x85",
     "a\\u009b2Kb\\u0085"},
    {"BidiControls",
     "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae|\xe2\x81\xa6\xe2\x81\xa7\xe2\x81"
     "\xa8\xe2\x81\xa9|\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c",
     "\\u202a\\u202b\\u202c\\u202d\\u202e|\\u2066\\u2067\\u2068\\u2069|\\u200e\\u200f\\u061c"},
    {"LineAndParagraphSeparators",
     "a\xe2\x80\xa8"
     "b\xe2\x80\xa9",
     "a\\u2028b\\u2029"},
    // Each stray byte on its own, so the two folders that differ only there look different.
    {"BytesThatAreNotUtf8", "Acme\xff", "Acme\\377"},
    {"ReplacementCharacterIsText", "Acme\xef\xbf\xbd", "Acme\xef\xbf\xbd"},
    {"TruncatedSequence",
     "a\xe2\x82"
     "b",
     "a\\342\\202b"},
    {"EncodedSurrogate", "\xed\xb3\xbf", "\\355\\263\\277"},
    // A zero-width joiner or a combining mark is seen with its neighbours, not acting on them.
    {"FormatCharactersThatDoNotReorderStay", "e\xcc\x81\xe2\x80\x8d", "e\xcc\x81\xe2\x80\x8d"},
};

class VisiblyEscapedTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(VisiblyEscapedTest, ShowsActingCharactersAndStrayBytesAsText) {
  const std::string shown = platform::visiblyEscaped(GetParam().text);
  EXPECT_EQ(shown, GetParam().shown);
  // What is shown is printable text alone: nothing in it can act on the terminal or a log.
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
  }
  EXPECT_TRUE(platform::isValidUtf8(shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, VisiblyEscapedTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VisiblyEscaped, DifferentTextsAreShownDifferently) {
  // Each pair would look alike if an escape or a stray byte were shown loosely.
  const std::pair<std::string, std::string> pairs[] = {
      {"x\r", "x\\r"},     {"Acme\xff", "Acme\xef\xbf\xbd"},
      {"a\x1b", "a\\033"}, {"a\xe2\x80\xae", "a\\u202e"},
      {"\\", "\\\\"},
  };
  for (const auto& [one, other] : pairs) {
    EXPECT_NE(platform::visiblyEscaped(one), platform::visiblyEscaped(other)) << one;
  }
}

}  // namespace
