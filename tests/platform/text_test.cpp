#include "platform/text.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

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
    // A combining mark is seen on its letter; a joiner after it joins nothing and draws nothing.
    {"AMarkStaysAJoinerThatJoinsNothingDoesNot", "e\xcc\x81\xe2\x80\x8d", "e\xcc\x81\\u200d"},
    // The five look-alikes of the real folder's name: a zero-width space, a word joiner, a byte
    // order mark, a soft hyphen and a tag space, which draw nothing.
    {"ZeroWidthSpace", "CC 2014\xe2\x80\x8b", "CC 2014\\u200b"},
    {"WordJoiner", "CC 2014\xe2\x81\xa0", "CC 2014\\u2060"},
    {"ByteOrderMark", "CC 2014\xef\xbb\xbf", "CC 2014\\ufeff"},
    {"SoftHyphen", "CC 2014\xc2\xad", "CC 2014\\u00ad"},
    // Beyond the first plane with eight digits, so that no digit after it can be read into it.
    {"TagSpace",
     "CC 2014\xf3\xa0\x80\xa0"
     "0",
     "CC 2014\\U000e00200"},
    // Spaces that look like U+0020, or like two of them.
    {"OtherSpaces",
     "Acme\xc2\xa0InDesign\xe3\x80\x80"
     "CC\xe2\x80\xaf",
     "Acme\\u00a0InDesign\\u3000CC\\u202f"},
    {"Fillers", "\xe3\x85\xa4|\xe1\x85\x9f|\xef\xbe\xa0|\xe2\xa0\x80",
     "\\u3164|\\u115f|\\uffa0|\\u2800"},
    {"VariationSelectorsOnLetters", "a\xef\xb8\x8f\xe9\x82\x8a\xf3\xa0\x84\x80",
     "a\\ufe0f\xe9\x82\x8a\\U000e0100"},
    {"UnassignedAndPrivateUse", "\xcd\xb8\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbd",
     "\\u0378\\ue000\\uffff\\U0010fffd"},
    // A space that begins or ends a name draws nothing there; one between words is seen.
    {"SpacesAtTheEdges", "  CC 2014 ", "\\040\\040CC 2014\\040"},
    {"OnlySpaces", "  ", "\\040\\040"},
    // A combining mark on nothing, a space or punctuation is drawn on whatever stands before the
    // name: a long solidus overlay on the slash of a path looks like the slash. On a letter, a
    // number or a symbol, and after another mark on one, it stays.
    {"MarksAlone",
     "\xcc\xb8"
     "Acme/\xcc\xb8x \xcc\x81y(\xe2\x83\x9d",
     "\\u0338Acme/\\u0338x \\u0301y(\\u20dd"},
    {"MarksOnLettersNumbersAndSymbols",
     "e\xcc\x81\xcc\xa3 1\xe2\x83\x9d =\xcc\xb8 \xd7\xa9\xd7\x81\xd6\xb8",
     "e\xcc\x81\xcc\xa3 1\xe2\x83\x9d =\xcc\xb8 \xd7\xa9\xd7\x81\xd6\xb8"},
    // After an escape a mark would sit on the escape's last digit.
    {"AMarkAfterAnEscape", "a\xe2\x80\x8b\xcc\x81", "a\\u200b\\u0301"},
    // Where they join, they change what is drawn: ICU's emoji sequences, a red heart, a family,
    // the flag of Scotland and a keycap, stay whole.
    {"EmojiSequencesStay",
     "\xe2\x9d\xa4\xef\xb8\x8f "
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 "
     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xb3\xf3\xa0\x81\xa3"
     "\xf3\xa0\x81\xb4\xf3\xa0\x81\xbf 1\xef\xb8\x8f\xe2\x83\xa3",
     "\xe2\x9d\xa4\xef\xb8\x8f "
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 "
     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xb3\xf3\xa0\x81\xa3"
     "\xf3\xa0\x81\xb4\xf3\xa0\x81\xbf 1\xef\xb8\x8f\xe2\x83\xa3"},
    // Two emoji a joiner makes no sequence of are drawn as two, the joiner as nothing; so are
    // tags that spell no flag.
    {"EmojiThatDoNotJoin",
     "\xf0\x9f\x98\x80\xe2\x80\x8d\xf0\x9f\x98\x80 "
     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa1\xf3\xa0\x81\xbf",
     "\xf0\x9f\x98\x80\\u200d\xf0\x9f\x98\x80 \xf0\x9f\x8f\xb4\\U000e0061\\U000e007f"},
    // A Persian word keeps the non-joiner between two letters that join, a mark between them
    // left out; Devanagari keeps a joiner after its virama. Between Latin letters both go.
    {"JoinersWhereScriptsUseThem",
     "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae|\xdb\x8c\xd9\x8b\xe2\x80\x8c\xd8\xae|"
     "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7",
     "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae|\xdb\x8c\xd9\x8b\xe2\x80\x8c\xd8\xae|"
     "\xe0\xa4\x95\xe0\xa5\x8d\xe2\x80\x8d\xe0\xa4\xb7"},
    {"JoinersBetweenLatinLetters",
     "a\xe2\x80\x8c"
     "b\xe2\x80\x8d"
     "c",
     "a\\u200cb\\u200dc"},
    // The non-joiner needs a letter that joins on each side: a final form does not join onward.
    {"NonJoinerAfterALetterThatJoinsNoFurther", "\xd8\xaf\xe2\x80\x8c\xd8\xae",
     "\xd8\xaf\\u200c\xd8\xae"},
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

std::string utf8(UChar32 c) {
  char bytes[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, c);
  return std::string(bytes, static_cast<std::size_t>(length));
}

// Which characters draw nothing is ICU's to say, by general category: every code point of every
// plane, between two letters it cannot join, is escaped exactly when ICU calls it a control, a
// format character, a separator other than U+0020, unassigned or private use, or default-ignorable
// (the variation selectors, fillers and the grapheme joiner among the marks and letters), the one
// blank braille pattern aside; the rest, every letter, mark, number, punctuation and symbol, is
// kept as it is. Each escape reads back as the character.
TEST(VisiblyEscaped, EscapesWhatIcuCallsInvisibleInEveryPlane) {
  std::vector<UChar32> keptThatDrawNothing;
  std::vector<UChar32> escapedThatDraw;
  std::size_t escaped = 0;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;  // no valid UTF-8 holds one
    const auto category = static_cast<UCharCategory>(u_charType(c));
    const bool drawsNothing =
        category == U_CONTROL_CHAR || category == U_FORMAT_CHAR || category == U_UNASSIGNED ||
        category == U_PRIVATE_USE_CHAR || category == U_LINE_SEPARATOR ||
        category == U_PARAGRAPH_SEPARATOR || (category == U_SPACE_SEPARATOR && c != ' ') ||
        u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x2800;
    const std::string character = utf8(c);
    const std::string shown = platform::visiblyEscaped("a" + character + "b");
    const bool kept = shown == "a" + character + "b" || (c == '\\' && shown == "a\\\\b");
    if (drawsNothing && kept) keptThatDrawNothing.push_back(c);
    if (!drawsNothing && !kept) escapedThatDraw.push_back(c);
    if (kept) continue;
    ++escaped;
    const std::string escape = shown.substr(1, shown.size() - 2);
    const std::optional<platform::VisibleEscape> read = platform::visibleEscapeAt(escape);
    ASSERT_TRUE(read.has_value()) << escape;
    EXPECT_EQ(read->bytes, character) << escape;
    EXPECT_EQ(read->length, escape.size()) << escape;
  }
  EXPECT_TRUE(keptThatDrawNothing.empty()) << ::testing::PrintToString(keptThatDrawNothing);
  EXPECT_TRUE(escapedThatDraw.empty()) << ::testing::PrintToString(escapedThatDraw);
  // Most of the code points are unassigned or private; the count shows the loop went through them.
  EXPECT_GT(escaped, 900000u);
}

// A name typed as the terminal shows it names the same bytes: each of visiblyEscaped's escapes
// reads back, and nothing else passes for one.
TEST(VisibleEscapeAt, ReadsBackEachEscapeAndNothingElse) {
  const struct {
    const char* text;
    std::string bytes;
    std::size_t length;
  } escapes[] = {
      {"\\\\x", "\\", 2},
      {"\\nx", "\n", 2},
      {"\\ax", "\a", 2},
      {"\\rx", "\r", 2},
      {"\\0331", "\x1b", 4},
      {"\\377", "\xff", 4},
      {"\\000", std::string(1, '\0'), 4},
      {"\\u202e1", "\xe2\x80\xae", 6},
      {"\\u00AD", "\xc2\xad", 6},
      {"\\U000e00200", "\xf3\xa0\x80\xa0", 10},
      {"\\U0010ffff", "\xf4\x8f\xbf\xbf", 10},
  };
  for (const auto& e : escapes) {
    const std::optional<platform::VisibleEscape> read = platform::visibleEscapeAt(e.text);
    ASSERT_TRUE(read.has_value()) << e.text;
    EXPECT_EQ(read->bytes, e.bytes) << e.text;
    EXPECT_EQ(read->length, e.length) << e.text;
  }
  for (const char* text : {"", "x", "\\", "\\x", "\\ ", "\\4", "\\08", "\\37", "\\u12", "\\u12g4",
                           "\\ud800", "\\udfff", "\\U00110000", "\\U0000"}) {
    EXPECT_FALSE(platform::visibleEscapeAt(text).has_value()) << text;
  }
}

// The folder the issue met and its five look-alikes, each shown differently from all the others.
TEST(VisiblyEscaped, LookAlikesOfOneNameAreAllShownApart) {
  const std::string real = "Acme InDesign CC 2014";
  const std::vector<std::string> names = {
      real,
      real + "\xe2\x80\x8b",
      real + "\xe2\x81\xa0",
      real + "\xef\xbb\xbf",
      real + "\xc2\xad",
      real + "\xf3\xa0\x80\xa0",
      "Acme\xc2\xa0InDesign CC 2014",
      "Acme InDesign CC\xe3\x80\x80"
      "2014",
      "Acme InDesign\xe3\x85\xa4 CC 2014",
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    for (std::size_t j = i + 1; j < names.size(); ++j) {
      EXPECT_NE(platform::visiblyEscaped(names[i]), platform::visiblyEscaped(names[j])) << j;
    }
  }
  EXPECT_EQ(platform::visiblyEscaped(real), real);
}

// A huge text costs in proportion: a name of a million joiners and emoji is one grapheme cluster,
// looked at once.
TEST(VisiblyEscaped, AHugeTextOfJoinersIsShownInProportion) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "\xf0\x9f\x98\x80\xe2\x80\x8d";
  const std::string shown = platform::visiblyEscaped(text);
  EXPECT_EQ(shown.size(), 200000u * (4 + 6));
}

}  // namespace
