#include "platform/linux/info_dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/info_dictionary_xml.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/hostile_lists.h"

namespace {

using platform::parseInfoDictionary;
using tests::BundleContents;
using tests::PlistFormat;

const std::string kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">";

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
  const auto binaryUnicode =
      parseInfoDictionary(tests::infoPlist({.identifier = "com.exemple.données",
                                            .version = std::nullopt,
                                            .format = PlistFormat::binary}));
  ASSERT_TRUE(binaryUnicode);
  EXPECT_EQ(binaryUnicode->identifier, "com.exemple.données");
  EXPECT_EQ(binaryUnicode->version, std::nullopt);
}

TEST(InfoDictionary, ValuesThatAreNotStringsAreAbsent) {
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
  if (text.size() < 15) return static_cast<char>(0x50 | text.size()) + text;
  return std::string("\x5F\x10") + static_cast<char>(text.size()) + text;
}

// The window takes the icon's name, the plug-in loader the library and the class, from the same
// parse as the reader's three facts; an XML value of another type is as absent as a missing one.
TEST(InfoDictionary, GivesTheIconLibraryAndClassOfBothForms) {
  const std::vector<std::string> keys = {"CFBundleIconFile", "CFBundleExecutable",
                                         "NSPrincipalClass"};
  const std::vector<std::string> values = {"App", "libpane.so", "InDesignCC2014"};
  std::vector<std::string> objects = {std::string("\xD3") + '\1' + '\2' + '\3' + '\4' + '\5' +
                                      '\6'};
  for (const std::string& key : keys) objects.push_back(asciiObject(key));
  for (const std::string& value : values) objects.push_back(asciiObject(value));
  std::string body = "<dict>";
  for (std::size_t k = 0; k < keys.size(); ++k) {
    body += "<key>" + keys[k] + "</key><string>" + values[k] + "</string>";
  }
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
  EXPECT_EQ(*typed, platform::InfoStrings{});
}

// UTF-16 of text, each code point given as UTF-8 of at most three bytes, with its mark in front.
std::string utf16(std::string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    unsigned unit = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (int k = 1; k < length; ++k) unit = (unit << 6) | (text[i + k] & 0x3F);
    i += length;
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::string withIdentifier(const std::string& value) {
  return xml("<dict><key>CFBundleIdentifier</key><string>" + value + "</string></dict>");
}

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
  std::string crlf;
  for (const char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string utf16Body =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIdentifier</key><string>com.exemple.données.中</string>"
      "<key>CFBundleVersion</key><string>10500</string></dict></plist>";
  const std::size_t fourMiB = std::size_t{4} << 20;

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

// External entities are never loaded: a reference to one is skipped, a declaration refused.
TEST(InfoDictionary, NothingOutsideTheBytesIsRead) {
  tests::BundleTree tree;
  tree.file("outside", "com.adobe.InDesign");
  const auto skipped = parseInfoDictionary(
      "<?xml version=\"1.0\"?><!DOCTYPE plist SYSTEM \"" + tree.path("outside") +
      "\"><plist><dict><key>CFBundleIdentifier</key><string>a&outside;b</string></dict></plist>");
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->identifier, "ab");
  EXPECT_EQ(parseInfoDictionary("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"" +
                                tree.path("outside") +
                                "\">]><plist><dict><key>CFBundleIdentifier</key><string>&x;"
                                "</string></dict></plist>"),
            std::nullopt);
}

// libplist 2.2 took 52 s over the first 4 MiB file and 34 s over the second.
TEST(InfoDictionary, ReferencesReadInLinearTime) {
  const struct {
    std::string_view reference;
    std::size_t bytesPerCharacter;
  } cases[] = {{"&amp;", 1}, {"&#x4e2d;", 3}};
  for (const auto& c : cases) {
    const std::string text = repeated(c.reference, (std::size_t{4} << 20) - 300);
    const std::string bytes = withIdentifier(text);
    const auto start = std::chrono::steady_clock::now();
    const auto strings = parseInfoDictionary(bytes);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.reference;
    ASSERT_TRUE(strings && strings->identifier) << c.reference;
    EXPECT_EQ(strings->identifier->size(), text.size() / c.reference.size() * c.bytesPerCharacter);
  }
}

// libplist 2.2 alone overflows the stack on these and crashes the process.
TEST(InfoDictionary, DeepNestingDoesNotCrash) {
  std::string unclosed = kXmlHead;
  for (int i = 0; i < 300000; ++i) unclosed += "<array>";
  EXPECT_EQ(parseInfoDictionary(unclosed), std::nullopt);

  std::string commented = kXmlHead;
  for (int i = 0; i < 300000; ++i) commented += "<array><!-- </array> -->";
  EXPECT_EQ(parseInfoDictionary(commented), std::nullopt);

  // Within the nesting limit a deep list reads; beyond it, it is refused.
  for (const std::size_t levels : {platform::kMaxXmlNesting - 10, std::size_t{150000}}) {
    std::string closed = kXmlHead + "<dict><key>CFBundleIdentifier</key><string>x</string>";
    closed += "<key>Deep</key>";
    for (std::size_t i = 0; i < levels; ++i) closed += "<array>";
    for (std::size_t i = 0; i < levels; ++i) closed += "</array>";
    closed += "</dict></plist>";
    EXPECT_EQ(parseInfoDictionary(closed).has_value(), levels < platform::kMaxXmlNesting) << levels;
  }

  EXPECT_EQ(parseInfoDictionary(nestedArrays(100000, 1)), std::nullopt);
}

// A binary list whose objects each refer twice to the next expands to 2^60 nodes in libplist.
TEST(InfoDictionary, SharedReferencesThatExpandExponentiallyGiveNone) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(parseInfoDictionary(nestedArrays(60, 2)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(InfoDictionary, OrdinaryNestingAndSharingStillParse) {
  std::string nested = "<dict><key>CFBundleIdentifier</key><string>com.adobe.InDesign</string>";
  nested += "<key>Types</key>";
  for (int i = 0; i < 100; ++i) nested += "<array><dict/><!-- </array> --><array/>";
  for (int i = 0; i < 100; ++i) nested += "</array>";
  nested += "</dict>";
  const auto fromXml = parseInfoDictionary(xml(nested));
  ASSERT_TRUE(fromXml);
  EXPECT_EQ(fromXml->identifier, "com.adobe.InDesign");

  // A top dictionary {CFBundleVersion: "10500", Types: [s, s, ... s]} with one string shared.
  const int shared = 1000;
  std::string array = std::string(1, '\xAF') + '\x11' + bigEndian(shared, 2);
  for (int i = 0; i < shared; ++i) array += bigEndian(4, 4);
  const std::string dict = std::string(1, '\xD2') + bigEndian(1, 4) + bigEndian(2, 4) +
                           bigEndian(5, 4) + bigEndian(3, 4);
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
