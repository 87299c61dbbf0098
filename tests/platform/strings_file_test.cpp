/*
 * Checks how parseStringsFile turns the bytes of a strings file into a table of keys and values,
 * or into no table at all when something in them is malformed. One set of cases covers syntax,
 * escapes and encodings, with utf16() building most of the UTF-16 input. Another test cuts a valid
 * text at each byte, to show that a cut never yields a shortened value. The last one uses a real
 * temporary folder to check that readStringsFile gives a table for a regular file and none for a
 * missing path, a pipe or a folder.
 */
#include "platform/linux/strings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "tests/platform/scratch_folders.h"

namespace platform {
namespace {

enum class Order { kLittleEndian, kBigEndian };

// text as UTF-16 in the given order, behind its byte-order mark.
std::string utf16(const std::u16string& text, Order order) {
  std::string bytes = order == Order::kLittleEndian ? "\xFF\xFE" : "\xFE\xFF";
  // Goes by code unit, not by character: 😀 is already the pair D83D DE00 here, and each half is
  // written in the given byte order.
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // For é, U+00E9, this adds E9 00 in little-endian order and 00 E9 in big-endian. The braces
    // build a string of exactly two characters, so a zero byte is kept.
    bytes += order == Order::kLittleEndian ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

// An empty table and none are different results: input without entries gives the first, malformed
// input the second.
struct ParseCase {
  const char* name;
  std::string input;
  std::optional<StringsTable> table;  // none: not a table
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

// Takes the literal's length from the compiler, so text after a zero byte is kept; built from the
// pointer alone, "A\0x\n" would end after the A.
std::string operator""_s(const char* text, std::size_t length) { return std::string(text, length); }

// An octal escape ends at the first character that is no octal digit: \101 is 65, A; \0 stops
// before x; \12 is 10, a line break. \200 is 128, beyond ASCII, and refused. \U takes four hex
// digits as one UTF-16 unit, so D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
// In the unpaired surrogate case, substr(2) drops the second byte-order mark, so that D83D is
// followed directly by the closing quote.
const ParseCase kParseCases[] = {
    {"Pair", R"("PaneTitle" = "Choose the %@ installation";)",
     StringsTable{{"PaneTitle", "Choose the %@ installation"}}},
    {"SpacingAndLines", "\n\t\"a\"\n=\n\"b\"\n;\r\n\"c\"=\"d\";",
     StringsTable{{"a", "b"}, {"c", "d"}}},
    {"Empty", "", StringsTable{}},
    {"OnlyComments", "/* nothing */\n// here either", StringsTable{}},
    {"CommentsBetweenEveryPart", "/* a */ \"k\" /* b */ = // c\n \"v\" /**/ ; // end",
     StringsTable{{"k", "v"}}},
    {"CommentMarksInsideQuotesAreText", R"("k" = "/* not */ // either";)",
     StringsTable{{"k", "/* not */ // either"}}},
    {"UnquotedKeyAndValue", "PaneTitle = Title_2.0;\nError=\"E\";",
     StringsTable{{"Error", "E"}, {"PaneTitle", "Title_2.0"}}},
    {"KeyAloneIsItsOwnValue", R"("Warning";)", StringsTable{{"Warning", "Warning"}}},
    {"EmptyKeyAndValue", R"("" = "";)", StringsTable{{"", ""}}},
    {"LastOfTwoEntriesWins", R"("k" = "first"; "k" = "second";)", StringsTable{{"k", "second"}}},
    {"LineBreakInsideQuotes", "\"k\" = \"one\ntwo\";", StringsTable{{"k", "one\ntwo"}}},
    {"Escapes", R"("k" = "a\nb\tc\rd\"e\\f\'g";)", StringsTable{{"k", "a\nb\tc\rd\"e\\f'g"}}},
    {"OtherEscapedCharactersStandForThemselves", R"("k" = "\q\%\é";)", StringsTable{{"k", "q%é"}}},
    {"OctalEscapes", R"("k" = "\101\0x\12";)", StringsTable{{"k", "A\0x\n"_s}}},
    {"UnicodeEscapes", R"("k" = "\U00e9\U20AC";)", StringsTable{{"k", "é€"}}},
    {"SurrogatePairEscape", R"("k" = "\UD83D\UDE00";)", StringsTable{{"k", "😀"}}},
    {"Utf8", "\"Browse\" = \"Durchsuchen…\";", StringsTable{{"Browse", "Durchsuchen…"}}},
    {"Utf8WithMark", "\xEF\xBB\xBF\"参照\" = \"参照…\";", StringsTable{{"参照", "参照…"}}},
    {"Utf16LittleEndian", utf16(u"/* é */ \"Browse\" = \"参照… 😀\";", Order::kLittleEndian),
     StringsTable{{"Browse", "参照… 😀"}}},
    {"Utf16OnlyTheMark", "\xFE\xFF", StringsTable{}},
    {"Utf16BigEndian", utf16(u"\"Error\" = \"Erreur\\n\";", Order::kBigEndian),
     StringsTable{{"Error", "Erreur\n"}}},

    {"MissingSemicolon", R"("a" = "b")", std::nullopt},
    {"MissingEquals", R"("a" "b";)", std::nullopt},
    {"MissingKey", R"(= "b";)", std::nullopt},
    {"MissingValue", R"("a" = ;)", std::nullopt},
    {"ExtraSemicolon", R"("a" = "b";;)", std::nullopt},
    {"TrailingKeyWithoutEnd", R"("a" = "b"; "c")", std::nullopt},
    {"UnterminatedString", R"("a" = "b;)", std::nullopt},
    {"UnterminatedComment", R"("a" = "b"; /* never closed)", std::nullopt},
    {"BackslashAtTheEnd", "\"a\" = \"b\\", std::nullopt},
    {"ShortUnicodeEscape", R"("k" = "\U00e";)", std::nullopt},
    {"UnicodeEscapeThatIsNotHex", R"("k" = "\U00g9";)", std::nullopt},
    {"LoneHighSurrogateEscape", R"("k" = "\UD83Dx";)", std::nullopt},
    {"LoneLowSurrogateEscape", R"("k" = "\UDE00";)", std::nullopt},
    {"HighSurrogateBeforeAnotherHigh", R"("k" = "\UD83D\UD83D";)", std::nullopt},
    {"OctalBeyondAscii", R"("k" = "\200";)", std::nullopt},
    {"UnquotedCharacterOutsideTheSet", "key! = \"v\";", std::nullopt},
    {"InvalidUtf8", "\"k\" = \"\xC3\x28\";", std::nullopt},
    {"OverlongUtf8", "\"k\" = \"\xC0\xAF\";", std::nullopt},
    {"EncodedSurrogateInUtf8", "\"k\" = \"\xED\xA0\x80\";", std::nullopt},
    {"Utf16OddLength", utf16(u"\"k\" = \"v\";", Order::kLittleEndian) + "\x20", std::nullopt},
    {"Utf16UnpairedSurrogate",
     utf16(u"\"k\" = \"", Order::kBigEndian) + "\xD8\x3D" +
         utf16(u"\";", Order::kBigEndian).substr(2),
     std::nullopt},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Compares the optionals themselves, so a refused input and an empty table do not pass for each
// other.
TEST_P(ParseTest, GivesTheTableOrNone) {
  EXPECT_EQ(parseStringsFile(GetParam().input), GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StringsFileTest, EveryCutOfATableIsAWholeTableOrNone) {
  // Mixes a comment of each kind, both escapes and raw UTF-8, a bare key and a key without a
  // value, so cuts fall inside each of them. Every semicolon here ends an entry; one inside quotes
  // or a comment would break the check below.
  const std::string full =
      "/* c */ \"a\" = \"x\\U00e9\";\n// d\nb = \"y\\n\";\n\"c\";\n\"😀\" = \"z\";\n";
  // The dereference relies on the full text being valid; keep it so when changing it.
  const StringsTable whole = *parseStringsFile(full);
  for (std::size_t length = 0; length < full.size(); ++length) {
    const auto table = parseStringsFile(full.substr(0, length));
    // A cut right after an entry's end is a whole table of the entries before it.
    if (length > 0 && full[length - 1] == ';') {
      ASSERT_TRUE(table) << length;
    }
    // None is the right answer for a cut within an entry, such as after b = "y, where the string
    // has no end.
    if (!table) continue;
    // Whatever a cut gives is a leading part of the entries, each with its full value.
    for (const auto& [key, value] : *table) {
      ASSERT_TRUE(whole.contains(key)) << length;
      // Guards against a value cut short: a must never come back as x without its é.
      EXPECT_EQ(whole.at(key), value) << length;
    }
  }
}

// The pipe and the folder carry the same extension as the real file, so the kind of file, not the
// name, must decide.
TEST(StringsFileTest, OnlyRegularFilesAreRead) {
  scratch::TemporaryFolder root;
  scratch::writeFile(root / "Localizable.strings", "\"k\" = \"v\";");
  ::mkfifo((root / "pipe.strings").c_str(), 0644);
  ::mkdir((root / "folder.strings").c_str(), 0755);

  EXPECT_EQ(readStringsFile(root / "Localizable.strings"), (StringsTable{{"k", "v"}}));
  EXPECT_FALSE(readStringsFile(root / "missing.strings"));
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a plain open
  // would hang the test here.
  EXPECT_FALSE(readStringsFile(root / "pipe.strings"));  // without waiting for a writer
  EXPECT_FALSE(readStringsFile(root / "folder.strings"));
}

}  // namespace
}  // namespace platform
