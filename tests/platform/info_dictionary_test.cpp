/*
 * Feeds property lists, well formed and broken, to parseInfoDictionary and to the XML parser
 * beneath it, parseXmlInfoDictionary, and checks the strings, the entries or the refusal that come
 * back. Small builders make the input: xml() wraps a body in the usual head, withIdentifier() and
 * repeated() fill in one string, and binaryList() joins hand-encoded objects. The XmlValues tests
 * go through entryOf() and expectValues(), which look at a single value in its canonical text. A
 * refusal is an empty optional or a false return, never a partly filled result. The later tests
 * bound time, nesting and expansion, so there a slow or recursive parser fails even if its answers
 * are right.
 */
#include "platform/linux/info_dictionary.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/info_dictionary_xml.h"
#include "platform/linux/xml_value_texts.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/hostile_lists.h"

namespace {

using platform::kMaxIntegerDigits;
using platform::parseInfoDictionary;
using tests::BundleContents;
using tests::PlistFormat;

// The head stops after the opening plist tag, so a test can append a body that is never closed, as
// DeepNestingDoesNotCrash does. Its DOCTYPE names an external subset, which matters for undeclared
// entities: under this head a&bogus;b reads as "ab", while the same string with no DOCTYPE is
// refused.
const std::string kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">";

// The body goes in exactly as given, so broken markup, references and stray bytes reach the parser
// untouched.
std::string xml(const std::string& body) { return kXmlHead + body + "</plist>"; }

using tests::bigEndian;
using tests::binaryList;
using tests::nestedArrays;

TEST(InfoDictionary, ReadsTheStringsOfXmlAndBinaryLists) {
  for (const PlistFormat format : {PlistFormat::xml, PlistFormat::binary}) {
    const auto strings = parseInfoDictionary(tests::infoPlist({.identifier = "com.adobe.InDesign",
                                                               .version = "10500.3",
                                                               .packageType = "APPL",
                                                               .format = format}));
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->identifier, "com.adobe.InDesign");
    EXPECT_EQ(strings->version, "10500.3");
    EXPECT_EQ(strings->packageType, "APPL");
  }
  // The é does not fit the ASCII string type of a binary list, so this case covers the wider
  // string form and its conversion to UTF-8. It also leaves the version out, to show that a
  // missing key gives an absent field and not an empty string.
  const auto binaryUnicode =
      parseInfoDictionary(tests::infoPlist({.identifier = "com.exemple.données",
                                            .version = std::nullopt,
                                            .format = PlistFormat::binary}));
  ASSERT_TRUE(binaryUnicode);
  EXPECT_EQ(binaryUnicode->identifier, "com.exemple.données");
  EXPECT_EQ(binaryUnicode->version, std::nullopt);
}

TEST(InfoDictionary, ValuesThatAreNotStringsAreAbsent) {
  // The values are the right ones in the wrong type, so a reader that ignored types would be
  // caught: the data, for instance, is base64 for the bytes "APPL". The list itself is still
  // accepted, and just these fields are absent.
  const auto strings = parseInfoDictionary(
      xml("<dict><key>CFBundleIdentifier</key><array><string>com.adobe.InDesign</string></array>"
          "<key>CFBundleVersion</key><integer>10500</integer>"
          "<key>CFBundlePackageType</key><data>QVBQTA==</data></dict>"));
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->identifier, std::nullopt);
  EXPECT_EQ(strings->version, std::nullopt);
  EXPECT_EQ(strings->packageType, std::nullopt);
}

// An ASCII string object of a binary list.
std::string asciiObject(const std::string& text) {
  // The high four bits, 5, mark an ASCII string and the low four hold its length, so "App" becomes
  // 0x53 followed by its three bytes. Lengths up to 14 fit this way.
  if (text.size() < 15) return static_cast<char>(0x50 | text.size()) + text;
  // A low half of 15 says that the length follows as an integer object: 0x10 announces one byte,
  // then comes the length. "CFBundleIconFile" has 16 characters and so starts 5F 10 10. One length
  // byte limits the text to 255 characters.
  return std::string("\x5F\x10") + static_cast<char>(text.size()) + text;
}

// The window takes the icon's name, the plug-in loader the library and the class, from the same
// parse as the reader's three facts; an XML value of another type is as absent as a missing one.
TEST(InfoDictionary, GivesTheIconLibraryAndClassOfBothForms) {
  const std::vector<std::string> keys = {"CFBundleIconFile", "CFBundleExecutable",
                                         "NSPrincipalClass"};
  const std::vector<std::string> values = {"App", "libpane.so", "InDesignCC2014"};
  // Object 0 is the top dictionary: 0xD3 means three pairs, followed by the indices of the three
  // keys (1, 2, 3) and then of the three values (4, 5, 6), one byte each. The two loops below must
  // therefore add the keys first and the values second, and binaryList must be told that
  // references are one byte wide.
  std::vector<std::string> objects = {std::string("\xD3") + '\1' + '\2' + '\3' + '\4' + '\5' +
                                      '\6'};
  for (const std::string& key : keys) objects.push_back(asciiObject(key));
  for (const std::string& value : values) objects.push_back(asciiObject(value));
  std::string body = "<dict>";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    body += "<key>" + keys[k] + "</key><string>" + values[k] + "</string>";
  }
  // The XML text and the binary objects come from the same keys and values, so one set of
  // expectations serves both forms.
  for (const std::string& list : {xml(body + "</dict>"), binaryList(objects, 1)}) {
    const auto strings = parseInfoDictionary(list);
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings->iconFile, "App");
    EXPECT_EQ(strings->executable, "libpane.so");
    EXPECT_EQ(strings->principalClass, "InDesignCC2014");
    EXPECT_EQ(strings->identifier, std::nullopt);
  }
  const auto typed = parseInfoDictionary(
      xml("<dict><key>CFBundleIconFile</key><true/><key>CFBundleExecutable</key><dict/>"
          "<key>NSPrincipalClass</key><integer>1</integer></dict>"));
  ASSERT_TRUE(typed);
  // Comparing with a default InfoStrings checks all the fields at once, so a value of the wrong
  // type may not leak into another field either.
  EXPECT_EQ(*typed, platform::InfoStrings{});
}

// UTF-16 of text, each code point given as UTF-8 of at most three bytes, with its mark in front.
std::string utf16(std::string_view text, bool bigEndian) {
  // The byte order mark goes first, FE FF for big-endian and FF FE for little-endian. The case
  // without a mark cuts these two bytes off again.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence: below 0x80 one byte, below 0xE0 two,
    // otherwise three. A four-byte sequence would be taken for three bytes and come out wrong, so
    // callers must keep to code points up to U+FFFF, which also need no surrogate pairs.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    unsigned unit = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    // Each continuation byte adds six bits. For 中, the bytes E4 B8 AD, the unit starts as 4,
    // becomes 0x138 and ends as 0x4E2D.
    for (int k = 1; k < length; ++k) unit = (unit << 6) | (text[i + k] & 0x3F);
    i += length;
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

// The value is not escaped: a caller passes references, CDATA or comments as markup and expects
// the parsed text back.
std::string withIdentifier(const std::string& value) {
  return xml("<dict><key>CFBundleIdentifier</key><string>" + value + "</string></dict>");
}

// Repeats whole references only, so the text may end a little short of the limit: 4,194,004 bytes
// of "&amp;" give 838,800 copies, or 4,194,000 bytes. The reference must not be empty, since the
// loop would then never end.
std::string repeated(std::string_view reference, std::size_t bytes) {
  std::string text;
  while (text.size() + reference.size() <= bytes) text += reference;
  return text;
}

// Shapes real Info.plist files take, each read as plistlib reads it.
TEST(InfoDictionary, ReadsTheShapesRealListsTake) {
  const std::string xcodeTemplate =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n"
      "\t<key>CFBundleDevelopmentRegion</key>\n\t<string>$(DEVELOPMENT_LANGUAGE)</string>\n"
      "\t<key>CFBundleIdentifier</key>\n\t<string>$(PRODUCT_BUNDLE_IDENTIFIER)</string>\n"
      "\t<key>CFBundleVersion</key>\n\t<string>$(CURRENT_PROJECT_VERSION)</string>\n"
      "\t<key>CFBundlePackageType</key>\n\t<string>$(PRODUCT_BUNDLE_PACKAGE_TYPE)</string>\n"
      "\t<key>LSRequiresIPhoneOS</key>\n\t<true/>\n"
      "</dict>\n</plist>\n";
  const std::string plain = withIdentifier("com.adobe.InDesign");
  // The newlines in the plain list stand in its head, outside any string, so this case is about
  // line ends between the markup. The table has a case of its own for CR and CRLF inside a string,
  // where both become a plain newline.
  std::string crlf;
  for (const char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // The declaration says UTF-16 and must agree with the bytes that utf16() makes.
  // MalformedDataGivesNone holds the opposite case, the same declaration over single-byte text,
  // which is refused.
  const std::string utf16Body =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>com.exemple.données.中</string>"
      "<key>CFBundleVersion</key><string>10500</string></dict></plist>";
  // The cases take 300 bytes off this, which is room enough for the head and tags around the
  // string, so that the whole list stays under 4 MiB.
  const std::size_t fourMiB = std::size_t{4} << 20;

  // A field left out of a case is still checked: it defaults to none, so the key must be absent
  // from the result. This is how the duplicate-key case whose last value is an array shows that
  // the earlier "10500" does not survive.
  const struct {
    const char* shape;
    std::string bytes;
    std::optional<std::string> identifier;
    std::optional<std::string> version = std::nullopt;
    std::optional<std::string> packageType = std::nullopt;
  } cases[] = {
      {"Xcode template", xcodeTemplate, "$(PRODUCT_BUNDLE_IDENTIFIER)",
       "$(CURRENT_PROJECT_VERSION)", "$(PRODUCT_BUNDLE_PACKAGE_TYPE)"},
      {"UTF-8 mark", "\xEF\xBB\xBF" + plain, "com.adobe.InDesign"},
      {"UTF-16 little-endian", utf16(utf16Body, false), "com.exemple.données.中", "10500"},
      {"UTF-16 big-endian", utf16(utf16Body, true), "com.exemple.données.中", "10500"},
      {"UTF-16 without its mark", utf16(utf16Body, false).substr(2), "com.exemple.données.中",
       "10500"},
      {"CR and CRLF inside a string",
       xml("<dict><key>CFBundleVersion</key><string>a\r\nb\rc</string></dict>"), std::nullopt,
       "a\nb\nc"},
      {"CRLF line ends", crlf, "com.adobe.InDesign"},
      {"predefined and character references",
       withIdentifier("&lt;a&gt; &amp; &quot;&apos; &#x4e2d;&#20013;&#xE9;"), "<a> & \"' 中中é"},
      {"CDATA", withIdentifier("com.<![CDATA[adobe<&>]]>.InDesign"), "com.adobe<&>.InDesign"},
      {"comments and processing instructions",
       xml("<!-- a --><dict><?pi x?><key>CFBundle<!-- b -->Identifier</key>"
           "<string>com.<!-- c -->adobe</string></dict>"),
       "com.adobe"},
      {"no declaration, no DOCTYPE",
       "<plist><dict><key>CFBundleIdentifier</key><string>x</string></dict></plist>", "x"},
      {"a bare dictionary", "<dict><key>CFBundleVersion</key><string>10500</string></dict>",
       std::nullopt, "10500"},
      {"Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>CFBundleIdentifier</key>"
       "<string>donn\xE9"
       "es</string></dict></plist>",
       "données"},
      {"windows-1252, which expat leaves to its caller",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><plist><dict><key>CFBundleIdentifier"
       "</key><string>\x80\xE9</string></dict></plist>",
       "€é"},
      {"a duplicate key keeps the last value",
       xml("<dict><key>CFBundleVersion</key><string>1</string>"
           "<key>CFBundleVersion</key><string>10500</string></dict>"),
       std::nullopt, "10500"},
      {"a duplicate key whose last value is no string",
       xml("<dict><key>CFBundleVersion</key><string>10500</string>"
           "<key>CFBundleVersion</key><array/></dict>"),
       std::nullopt},
      {"a nested dictionary does not speak for the top",
       xml("<dict><key>Inner</key><dict><key>CFBundleIdentifier</key><string>inner</string>"
           "</dict><key>CFBundleVersion</key><string>10500</string></dict>"),
       std::nullopt, "10500"},
      // The DOCTYPE names an external subset that might declare it, so expat and plistlib skip it.
      {"an undeclared entity under the usual DOCTYPE", withIdentifier("a&bogus;b"), "ab"},
      // plistlib keeps only the text since the last start tag inside a value.
      {"an element inside a string", withIdentifier("a<b>c</b>d"), "cd"},
      {"the last value at the top is the root",
       "<plist><string>x</string><dict><key>CFBundleVersion</key><string>1</string></dict></plist>",
       std::nullopt, "1"},
      {"a 4 MiB string of references", withIdentifier(repeated("&amp;", fourMiB - 300)),
       std::string((fourMiB - 300) / 5, '&')},
  };
  for (const auto& c : cases) {
    const auto strings = parseInfoDictionary(c.bytes);
    ASSERT_TRUE(strings) << c.shape;
    EXPECT_EQ(strings->identifier, c.identifier) << c.shape;
    EXPECT_EQ(strings->version, c.version) << c.shape;
    EXPECT_EQ(strings->packageType, c.packageType) << c.shape;
  }
}

TEST(InfoDictionary, MalformedDataGivesNone) {
  const std::string good = tests::infoPlist({});
  const std::string goodBinary = tests::infoPlist({.format = PlistFormat::binary});
  // Among the cases are a list cut off inside its first string, a lone lead byte that is not
  // UTF-8, a reference to character zero, and two byte order marks where one is allowed. In the
  // last two, 0xA1 is an array of one element whose four-byte reference is either 0, the array
  // itself, or 7, past the single object there is.
  const std::string cases[] = {
      "", "not a property list", xml("<array><string>com.adobe.InDesign</string></array>"),
      xml("<string>com.adobe.InDesign</string>"), good.substr(0, good.find("</string>")),
      "<plist><dict><key>CFBundleIdentifier</key><string>a&bogus;b</string></dict></plist>",
      xml("<dict><key>CFBundleIdentifier</key><string>a</dict></string>"),
      xml("<dict><key>CFBundleIdentifier</key><string>\xC3</string></dict>"),
      xml("<dict><key>CFBundleIdentifier</key><string>&#0;</string></dict>"),
      // plistlib's refusals: a key with no value, a value with no key, two keys, a stray key
      xml("<dict><key>CFBundleIdentifier</key></dict>"), xml("<dict><string>x</string></dict>"),
      xml("<dict><dict/></dict>"), xml("<dict><key>a</key><key>b</key><string>x</string></dict>"),
      xml("<array><key>a</key></array>"),
      // an entity declared, even a harmless one: plistlib refuses them all
      "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY id \"com.adobe.InDesign\">]><plist><dict>"
      "<key>CFBundleIdentifier</key><string>&id;</string></dict></plist>",
      "<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><plist><dict/></plist>",
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><dict/></plist>",
      "\xEF\xBB\xBF\xEF\xBB\xBF" + good, "bplist00", goodBinary.substr(0, goodBinary.size() - 1),
      goodBinary.substr(0, goodBinary.size() / 2),
      binaryList({std::string(1, '\xA1') + bigEndian(0, 4)}, 4),  // an array holding itself
      binaryList({std::string(1, '\xA1') + bigEndian(7, 4)}, 4),  // a reference to nothing
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(parseInfoDictionary(bytes), std::nullopt) << bytes;
  }
}

// The one entry of <dict><key>V</key>ELEMENT</dict> with its canonical value, or none where the
// list is refused.
std::optional<platform::XmlEntry> entryOf(const std::string& element) {
  // The XML parser is called directly here because its entries keep the type and canonical text of
  // a value, whereas parseInfoDictionary reports a value that is not a string as absent.
  std::vector<platform::XmlEntry> entries;
  if (!platform::parseXmlInfoDictionary(xml("<dict><key>V</key>" + element + "</dict>"),
                                        &entries)) {
    return std::nullopt;
  }
  // A list that parses must give exactly one entry. The check does not stop the function, so the
  // next line still guards against taking the front of an empty vector.
  EXPECT_EQ(entries.size(), 1u) << element;
  return entries.empty() ? std::nullopt : std::optional(entries.front());
}

struct ValueCase {
  // Put between the tags as it stands, so references and comments in it work as XML: "1<!-- c
  // -->2" is the integer 12.
  std::string text;
  std::optional<std::string> value;  // none: the list is refused
};

void expectValues(const char* element, platform::XmlValueType type,
                  const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    // Made a std::string because two character pointers cannot be joined with a plus sign.
    const std::string tag = element;
    const std::optional<platform::XmlEntry> entry =
        entryOf("<" + tag + ">" + c.text + "</" + tag + ">");
    if (!c.value) {
      EXPECT_EQ(entry, std::nullopt) << element << " " << c.text;
      continue;
    }
    // A failure here leaves this function and drops the remaining cases of the table, while a
    // refused case above merely moves on to the next one.
    ASSERT_TRUE(entry) << element << " " << c.text;
    EXPECT_EQ(entry->type, type) << c.text;
    EXPECT_EQ(entry->value, *c.value) << element << " " << c.text;
  }
}

TEST(XmlValues, IntegersReadAsPythonsIntReadsThem) {
  // The canonical text of a decimal drops the plus sign, leading zeros, underscores and outer
  // spaces, so " -0042\n" becomes "-42"; a hexadecimal keeps its prefix and is written in small
  // letters. The digit limit counts the digits as written, so a run of kMaxIntegerDigits zeros
  // followed by 1 is refused although its value is 1. It does not apply to hexadecimal, where
  // 10,000 digits still read.
  expectValues(
      "integer", platform::XmlValueType::kInteger,
      {
          {"10500", "10500"},
          {" -0042\n", "-42"},
          {"+7", "7"},
          {"-0", "0"},
          {"1_000_000", "1000000"},
          {"0x1F", "0x1f"},
          {"0X_00ff", "0xff"},
          {"0x0", "0x0"},
          {"123456789012345678901234567890", "123456789012345678901234567890"},
          // Digits of other scripts, and spaces outside ASCII.
          {"\u0661\u0660\uff15", "105"},
          {"\u3000\u00a012\u2029", "12"},
          {"&#x661;2", "12"},
          {"1<!-- c -->2", "12"},
          {std::string(kMaxIntegerDigits, '9'), std::string(kMaxIntegerDigits, '9')},
          {"0x" + std::string(10000, 'f'), "0x" + std::string(10000, 'f')},
          {"", std::nullopt},
          {" ", std::nullopt},
          {"-", std::nullopt},
          {"1.0", std::nullopt},
          {"1 2", std::nullopt},
          {"+ 1", std::nullopt},
          {"_1", std::nullopt},
          {"1_", std::nullopt},
          {"1__0", std::nullopt},
          {"+_1", std::nullopt},
          {"0x", std::nullopt},
          {"0x_", std::nullopt},
          {"0x__1", std::nullopt},
          {"0xg", std::nullopt},
          // plistlib looks for the prefix before anything else: these are decimal, so refused.
          {" 0x1", std::nullopt},
          {"-0x1", std::nullopt},
          {"\u0e51x1", std::nullopt},
          {"\u00e9", std::nullopt},
          {"\u180e1", std::nullopt},
          {"1" + std::string(kMaxIntegerDigits, '0'), std::nullopt},
          {std::string(kMaxIntegerDigits, '0') + "1", std::nullopt},
      });
}

TEST(XmlValues, RealsReadAsPythonsFloatReadsThem) {
  // The expected text is the shortest one that reads back as the same double. Mantissa and
  // exponent have to be weighed together: 400 zeros after the point and then 1e300 is 1e-401 times
  // 1e300, so 1e-101, though the mantissa alone would round to zero. At the small end,
  // 2.4703282292062328e-324 lies just above half the smallest double and rounds up to 5e-324,
  // while the same number ending in 7 lies just below and gives 0.
  expectValues("real", platform::XmlValueType::kReal,
               {
                   {"1.5", "1.5"},
                   {" -2.5e3 ", "-2500"},
                   {"+.5", "0.5"},
                   {"5.", "5"},
                   {"1E-5", "1e-05"},
                   {"-0.0", "-0"},
                   {"1_0.2_5", "10.25"},
                   {"1e1_0", "1e+10"},
                   {"\u0661.\u0665\u3000", "1.5"},
                   {"inf", "inf"},
                   {"-Infinity", "-inf"},
                   {"nAn", "nan"},
                   {"-nan", "nan"},
                   // Correctly rounded at the edges of the doubles; beyond them infinite or zero.
                   {"0.1", "0.1"},
                   {"2.4703282292062328e-324", "5e-324"},
                   {"2.4703282292062327e-324", "0"},
                   {"1.7976931348623158e308", "1.7976931348623157e+308"},
                   {"1.7976931348623159e308", "inf"},
                   {"-1e400", "-inf"},
                   {"-1e-400", "-0"},
                   {"0.000001e-320", "0"},
                   {"0.0001e400", "inf"},
                   {"1000e-330", "0"},
                   {"0." + std::string(400, '0') + "1e300", "1e-101"},
                   {"1" + std::string(400, '0') + "e-400", "1"},
                   {"1e99999999999999999999999", "inf"},
                   {"1e-99999999999999999999999", "0"},
                   {"", std::nullopt},
                   {".", std::nullopt},
                   {"e5", std::nullopt},
                   {"1e", std::nullopt},
                   {"1e+", std::nullopt},
                   {"1,5", std::nullopt},
                   {"--1", std::nullopt},
                   {"0x10", std::nullopt},
                   {"infinit", std::nullopt},
                   {"in_f", std::nullopt},
                   {"nan(1)", std::nullopt},
                   {"1_.5", std::nullopt},
                   {"1._5", std::nullopt},
                   {"1_e5", std::nullopt},
                   {"1e_5", std::nullopt},
                   {"_1.5", std::nullopt},
                   {"1.5_", std::nullopt},
                   {"1 .5", std::nullopt},
               });
}

TEST(XmlValues, DatesReadAsPlistlibsPatternAndDatetimeReadThem) {
  // Year, month and day are required; the parts of the time may be left off from the right and
  // then count as zero, so "2014-06-18T12Z" is noon. A text that fits the pattern must also be a
  // real date: 2000 is a leap year and 1900 is not, the year 0 is refused, and a second of 60 is
  // too.
  expectValues("date", platform::XmlValueType::kDate,
               {
                   {"2014-06-18T12:34:56Z", "2014-06-18T12:34:56"},
                   {"2014-06-18Z", "2014-06-18T00:00:00"},
                   {"2014-06-18T12Z", "2014-06-18T12:00:00"},
                   {"2014-06-18T12:34Z", "2014-06-18T12:34:00"},
                   {"2016-02-29T00:00:00Z", "2016-02-29T00:00:00"},
                   {"2000-02-29Z", "2000-02-29T00:00:00"},
                   {"0001-01-01Z", "0001-01-01T00:00:00"},
                   {"9999-12-31T23:59:59Z", "9999-12-31T23:59:59"},
                   // Only the start of the text is matched.
                   {"2014-06-18T12:34:56Zjunk", "2014-06-18T12:34:56"},
                   {"2014Z", std::nullopt},
                   {"2014-06Z", std::nullopt},
                   {"2014-06-18T12:34:56", std::nullopt},
                   {"2014-06-18T12:34:5Z", std::nullopt},
                   {"2014-06-18t12Z", std::nullopt},
                   {"2014-06-18T12:34:56+01:00", std::nullopt},
                   {" 2014-06-18Z", std::nullopt},
                   {"\u0662014-06-18Z", std::nullopt},
                   {"2014-02-29Z", std::nullopt},
                   {"1900-02-29Z", std::nullopt},
                   {"2014-04-31Z", std::nullopt},
                   {"0000-01-01Z", std::nullopt},
                   {"2014-13-01Z", std::nullopt},
                   {"2014-00-01Z", std::nullopt},
                   {"2014-06-00Z", std::nullopt},
                   {"2014-06-18T24Z", std::nullopt},
                   {"2014-06-18T23:60Z", std::nullopt},
                   {"2014-06-18T23:59:60Z", std::nullopt},
                   {"never", std::nullopt},
                   {"", std::nullopt},
               });
}

TEST(XmlValues, DataReadsAsLenientBase64) {
  // Digits are taken in groups of four, and a padding sign counts only once a group has two
  // digits. In "Q=QQ==" the first sign is therefore skipped: the digits Q, Q, Q give 0x41 and
  // 0x04, and the next sign completes the group. In "QQ=x=" the x is still taken as the third
  // digit, 49, whose upper four bits give 0x0c. A group left incomplete at the end refuses the
  // list. Spare low bits are dropped, so "QR==" is "A" just as "QQ==" is.
  expectValues("data", platform::XmlValueType::kData,
               {
                   {"QUJD", "ABC"},
                   {"QUI=", "AB"},
                   {"QQ==", "A"},
                   {"\n\tQU\n\tJD\n", "ABC"},
                   {"", ""},
                   {"====", ""},
                   {"+/+/", "\xfb\xff\xbf"},
                   // What is not of the alphabet is skipped; a full group's padding ends the data.
                   {"QU*JD\u00e9", "ABC"},
                   {"=QQ==", "A"},
                   {"QQ==QUJD", "A"},
                   {"QQ=x=", "A\x0c"},
                   {"Q=QQ==", "A\x04"},
                   {"QUJD=", "ABC"},
                   {"QR==", "A"},
                   {"Q", std::nullopt},
                   {"QQ", std::nullopt},
                   {"QQ=", std::nullopt},
                   {"QUI", std::nullopt},
                   {"Q===", std::nullopt},
                   {"Q=Q=", std::nullopt},
                   {"QQ=x", std::nullopt},
                   {"QUJDQ=", std::nullopt},
               });
}

// plistlib converts every value as it meets it, so one it cannot convert refuses the whole file,
// the strings we read included, wherever it stands.
TEST(XmlValues, AValueThatDoesNotConvertRefusesTheList) {
  // The percent sign marks where the bad value goes: at the top, in a nested dictionary, in an
  // array, and as the second value of a repeated key. Each place holds exactly one sign, since
  // just the first one found is replaced.
  for (const char* place :
       {"<key>Other</key>%", "<key>Inner</key><dict><key>x</key>%</dict>",
        "<key>List</key><array><string>a</string>%</array>",
        "<key>CFBundleVersion</key><string>1</string><key>CFBundleVersion</key>%"}) {
    for (const char* value : {"<integer>x</integer>", "<real>1,5</real>",
                              "<date>2014-02-30Z</date>", "<data>QQ</data>", "<integer/>"}) {
      std::string body = place;
      body.replace(body.find('%'), 1, value);
      // The identifier comes first and is valid, so a parser that kept what it had read before the
      // bad value would return it and fail the test.
      const std::string bytes =
          xml("<dict><key>CFBundleIdentifier</key><string>com.adobe.InDesign</string>" + body +
              "</dict>");
      EXPECT_EQ(parseInfoDictionary(bytes), std::nullopt) << bytes;
    }
  }
  // The same places with values that convert read as before.
  const auto strings = parseInfoDictionary(
      xml("<dict><key>CFBundleIdentifier</key><string>com.adobe.InDesign</string>"
          "<key>Inner</key><dict><key>x</key><integer>1</integer></dict>"
          "<key>List</key><array><real>1.5</real><date>2014-06-18Z</date><data/></array>"
          "<key>CFBundleVersion</key><integer>10500</integer></dict>"));
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->identifier, "com.adobe.InDesign");
  EXPECT_EQ(strings->version, std::nullopt);
}

TEST(XmlValues, EntriesAreTheTopLevelDictionarysInTheOrderRead) {
  using enum platform::XmlValueType;
  std::vector<platform::XmlEntry> entries;
  // The repeated key "s" appears twice, in its places, because dropping earlier duplicates is not
  // done at this level. Containers have an empty value, and the key "inner" does not show up as an
  // entry of its own. The empty key is kept, and its data is one zero byte, built with an explicit
  // length because a plain literal would end at that byte.
  ASSERT_TRUE(platform::parseXmlInfoDictionary(
      xml("<dict><key>s</key><string>a&amp;b</string><key>t</key><true/><key>f</key><false/>"
          "<key>a</key><array><integer>1</integer></array>"
          "<key>d</key><dict><key>inner</key><string>x</string></dict>"
          "<key>s</key><integer>2</integer><key></key><data>AA==</data></dict>"),
      &entries));
  EXPECT_EQ(entries, (std::vector<platform::XmlEntry>{{"s", kString, "a&b"},
                                                      {"t", kTrue, ""},
                                                      {"f", kFalse, ""},
                                                      {"a", kArray, ""},
                                                      {"d", kDictionary, ""},
                                                      {"s", kInteger, "2"},
                                                      {"", kData, std::string(1, '\0')}}));
  // The last value at the top is the root; a refused list leaves none.
  ASSERT_TRUE(platform::parseXmlInfoDictionary(
      "<plist><dict><key>old</key><string>x</string></dict><dict><key>new</key><real>2</real>"
      "</dict></plist>",
      &entries));
  EXPECT_EQ(entries, (std::vector<platform::XmlEntry>{{"new", kReal, "2"}}));
  // The first pair is good and the second holds a date that does not convert. The vector still has
  // an entry from the call before, so finding it empty shows that both the old entry and the pair
  // just read are gone.
  EXPECT_FALSE(platform::parseXmlInfoDictionary(
      xml("<dict><key>a</key><string>x</string><key>b</key><date>x</date></dict>"), &entries));
  EXPECT_TRUE(entries.empty());
}

// External entities are never loaded: a reference to one is skipped, a declaration refused.
TEST(InfoDictionary, NothingOutsideTheBytesIsRead) {
  tests::BundleTree tree;
  // The file exists and holds a plausible identifier, so a parser that did load the entity
  // declared below would return that text rather than fail for want of a file.
  tree.file("outside", "com.adobe.InDesign");
  const auto skipped = parseInfoDictionary(
      "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"" + tree.path("outside") +
      "\"><plist><dict><key>CFBundleIdentifier</key><string>a&outside;b</string></dict></plist>");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->identifier, "ab");
  // This entity is declared inside the document, and the declaration is enough to refuse the whole
  // list. The case above merely refers to an undeclared name, which is skipped and leaves "ab".
  EXPECT_EQ(parseInfoDictionary("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"" +
                                tree.path("outside") +
                                "\">]><plist><dict><key>CFBundleIdentifier</key><string>&x;"
                                "</string></dict></plist>"),
            std::nullopt);
}

// libplist 2.2 took 52 s over the first 4 MiB file and 34 s over the second.
TEST(InfoDictionary, ReferencesReadInLinearTime) {
  // The second number is the size in UTF-8 of the character a reference stands for: "&#x4e2d;"
  // takes eight bytes in the list and becomes the three bytes of 中.
  const struct {
    std::string_view reference;
    std::size_t bytesPerCharacter;
  } cases[] = {{"&amp;", 1}, {"&#x4e2d;", 3}};
  for (const auto& c : cases) {
    const std::string text = repeated(c.reference, (std::size_t{4} << 20) - 300);
    const std::string bytes = withIdentifier(text);
    const auto start = std::chrono::steady_clock::now();
    const auto strings = parseInfoDictionary(bytes);
    // The clock is read right after the parse, before the result is looked at, so building the
    // input and checking the output do not count towards the second.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.reference;
    ASSERT_TRUE(strings && strings->identifier) << c.reference;
    // For "&#x4e2d;" the text holds 524,250 references, so the string must be 1,572,750 bytes
    // long. The length shows that none was lost.
    EXPECT_EQ(strings->identifier->size(), text.size() / c.reference.size() * c.bytesPerCharacter);
  }
}

// Long value texts and many short ones are each read in one pass: eight times the text takes
// about eight times as long, where a second pass over the text would take some sixty-four times.
// A ratio rather than a deadline, so that a sanitizer's slower code counts alike on both sides.
TEST(InfoDictionary, ValueTextsReadInLinearTime) {
  const auto real = [](std::size_t n) { return "<real>0." + std::string(n, '1') + "e5</real>"; };
  const auto decimal = [](std::size_t n) {
    return "<integer>" + std::string(n, '1') + "</integer>";
  };
  const auto hexadecimal = [](std::size_t n) {
    // The closing f is needed because an integer may not end in an underscore, and the list would
    // be refused.
    return "<integer>0x" + repeated("f_", n) + "f</integer>";
  };
  const auto data = [](std::size_t n) { return "<data>" + repeated("QUJD\n", n) + "</data>"; };
  const auto date = [](std::size_t n) {
    // Matching ends at the Z, so the tail does not alter the date, but the parser still has to get
    // through all of it.
    return "<date>2014-06-18Z" + std::string(n, 'x') + "</date>";
  };
  const auto many = [](std::size_t n) {
    return "<array>" +
           repeated(
               "<integer>-1_0</integer><real>1.5e3</real><date>2014-06-18Z</date>"
               "<data>QUJD</data>",
               n) +
           "</array>";
  };
  const struct {
    const char* shape;
    std::function<std::string(std::size_t)> body;
    // Whether the list is expected to parse. The long decimal is refused, and refusing it must
    // take linear time as well.
    bool reads;
  } cases[] = {
      {"a long real", real, true},
      {"a long decimal integer", decimal, false},  // past Python's 4,300 digits
      {"a long hexadecimal integer", hexadecimal, true},
      {"long data", data, true},
      {"a long date", date, true},
      {"many short values", many, true},
  };
  // The time this thread ran, the best of three: on a busy machine the short read fits into one
  // turn on a processor while the long one waits for many, which the wall clock counts.
  const auto timed = [](const std::string& body, bool reads) {
    const std::string bytes = xml("<dict><key>V</key>" + body + "</dict>");
    const auto ran = [] {
      // The processor time of this thread alone, so time spent waiting while other work runs does
      // not count.
      timespec now{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
      return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    // Larger than any real round, so the first measurement always replaces it.
    std::chrono::nanoseconds best = std::chrono::hours(1);
    for (int round = 0; round < 3; ++round) {
      const auto start = ran();
      const auto strings = parseInfoDictionary(bytes);
      best = std::min(best, ran() - start);
      EXPECT_EQ(strings.has_value(), reads);
    }
    return best;
  };
  const std::size_t size = (std::size_t{4} << 20) - 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    const auto eighth = timed(c.body(size / 8), c.reads);
    const auto whole = timed(c.body(size), c.reads);
    // The factor of 20 lies between the 8 of a linear read and the 64 of a quadratic one, and the
    // 100 ms absorb noise when the times are tiny. If the eighth takes 5 ms, the limit is 200 ms:
    // a linear read needs about 40 ms, a quadratic one about 320 ms.
    EXPECT_LT(whole, 20 * eighth + std::chrono::milliseconds(100));
  }
}

// libplist 2.2 alone overflows the stack on these and crashes the process.
TEST(InfoDictionary, DeepNestingDoesNotCrash) {
  std::string unclosed = kXmlHead;
  // No tag is ever closed, so the list has to be refused in any case; what counts is that 300,000
  // open levels do not use up the stack on the way.
  for (int i = 0; i < 300000; ++i) unclosed += "<array>";
  EXPECT_EQ(parseInfoDictionary(unclosed), std::nullopt);

  std::string commented = kXmlHead;
  // The closing tag stands inside a comment and closes nothing. A depth count that searched the
  // raw text for tags would find each level closed again and miss the nesting.
  for (int i = 0; i < 300000; ++i) commented += "<array><!-- </array> -->";
  EXPECT_EQ(parseInfoDictionary(commented), std::nullopt);

  // Within the nesting limit a deep list reads; beyond it, it is refused.
  for (const std::size_t levels : {platform::kMaxXmlNesting - 10, std::size_t{150000}}) {
    // Here the markup is complete, so depth is the one ground for refusal. The 10 levels taken off
    // the limit leave room for the plist and dict elements around the arrays.
    std::string closed = kXmlHead + "<dict><key>CFBundleIdentifier</key><string>x</string>";
    closed += "<key>Deep</key>";
    for (std::size_t i = 0; i < levels; ++i) closed += "<array>";
    for (std::size_t i = 0; i < levels; ++i) closed += "</array>";
    closed += "</dict></plist>";
    EXPECT_EQ(parseInfoDictionary(closed).has_value(), levels < platform::kMaxXmlNesting) << levels;
  }

  // The same depth in a binary list, where each array holds a single reference to the next.
  EXPECT_EQ(parseInfoDictionary(nestedArrays(100000, 1)), std::nullopt);
}

// A binary list whose objects each refer twice to the next expands to 2^60 nodes in libplist.
TEST(InfoDictionary, SharedReferencesThatExpandExponentiallyGiveNone) {
  const auto start = std::chrono::steady_clock::now();
  // Sixty small arrays make a tiny file, so a limit on its size would not help: the refusal has to
  // come before the shared references are expanded, and the time limit below checks that it does.
  EXPECT_EQ(parseInfoDictionary(nestedArrays(60, 2)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(InfoDictionary, OrdinaryNestingAndSharingStillParse) {
  std::string nested = "<dict><key>CFBundleIdentifier</key><string>com.adobe.InDesign</string>";
  nested += "<key>Types</key>";
  // Each round leaves one array open, with an empty dictionary, a comment and an empty array
  // inside it, so the 100 closing tags below balance exactly. The closing tag in the comment must
  // not count.
  for (int i = 0; i < 100; ++i) nested += "<array><dict/><!-- </array> --><array/>";
  for (int i = 0; i < 100; ++i) nested += "</array>";
  nested += "</dict>";
  const auto fromXml = parseInfoDictionary(xml(nested));
  ASSERT_TRUE(fromXml);
  EXPECT_EQ(fromXml->identifier, "com.adobe.InDesign");

  // A top dictionary {CFBundleVersion: "10500", Types: [s, s, ... s]} with one string shared.
  const int shared = 1000;
  // 0xAF is an array whose count follows as an integer object; 0x11 announces two bytes, here 03
  // E8 for 1000. All 1000 references then point to object 4, the string "s", so sharing by itself
  // must not lead to a refusal.
  std::string array = std::string(1, '\xAF') + '\x11' + bigEndian(shared, 2);
  for (int i = 0; i < shared; ++i) array += bigEndian(4, 4);
  // 0xD2 is a dictionary of two pairs: the keys are objects 1 and 2, their values objects 5 and 3.
  // CFBundleVersion thus leads to "10500" and Types to the array, and the indices hold only for
  // the order in which the objects are listed below.
  const std::string dict = std::string(1, '\xD2') + bigEndian(1, 4) + bigEndian(2, 4) +
                           bigEndian(5, 4) + bigEndian(3, 4);
  // Some literals are split after a hexadecimal escape because the escape would otherwise swallow
  // the characters that follow: in "\x55" the digits of 10500 would be read as part of the number.
  const auto fromBinary = parseInfoDictionary(binaryList({dict,
                                                          "\x5F\x10\x0F"
                                                          "CFBundleVersion",
                                                          "\x55Types", array, "\x51s",
                                                          "\x55"
                                                          "10500"},
                                                         4));
  ASSERT_TRUE(fromBinary);
  EXPECT_EQ(fromBinary->version, "10500");
}

}  // namespace
