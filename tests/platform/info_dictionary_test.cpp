#include "platform/linux/info_dictionary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/bundle_tree.h"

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

std::string bigEndian(std::uint64_t value, int width) {
  std::string out;
  for (int k = width - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xff);
  return out;
}

// A binary list of objects already encoded with references of refWidth bytes; object 0 is the top.
std::string binaryList(const std::vector<std::string>& objects, int refWidth) {
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(out.size());
    out += object;
  }
  const std::uint64_t table = out.size();
  for (const std::uint64_t offset : offsets) out += bigEndian(offset, 4);
  out += std::string(6, '\0') + char{4} + static_cast<char>(refWidth);
  out += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
  return out;
}

// Object i is an array holding object i + 1 once (a chain) or twice (each level doubling the tree).
std::string nestedArrays(std::size_t levels, int refsPerLevel) {
  std::vector<std::string> objects;
  for (std::size_t i = 0; i + 1 < levels; ++i) {
    std::string array(1, static_cast<char>(0xA0 | refsPerLevel));
    for (int r = 0; r < refsPerLevel; ++r) array += bigEndian(i + 1, 4);
    objects.push_back(array);
  }
  objects.emplace_back(1, static_cast<char>(0xA0));
  return binaryList(objects, 4);
}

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

TEST(InfoDictionary, MalformedDataGivesNone) {
  const std::string good = tests::infoPlist({});
  const std::string goodBinary = tests::infoPlist({.format = PlistFormat::binary});
  const std::string cases[] = {
      "",
      "not a property list",
      xml("<array><string>com.adobe.InDesign</string></array>"),
      good.substr(0, good.find("</string>")),
      xml("<dict><key>CFBundleIdentifier</key><string>a&bogus;b</string></dict>"),
      "bplist00",
      goodBinary.substr(0, goodBinary.size() - 1),
      goodBinary.substr(0, goodBinary.size() / 2),
      binaryList({std::string(1, '\xA1') + bigEndian(0, 4)}, 4),  // an array holding itself
      binaryList({std::string(1, '\xA1') + bigEndian(7, 4)}, 4),  // a reference to nothing
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(parseInfoDictionary(bytes), std::nullopt) << bytes;
  }
}

// libplist 2.2 alone overflows the stack on these and crashes the process.
TEST(InfoDictionary, DeepNestingGivesNoneWithoutCrashing) {
  std::string unclosed = kXmlHead;
  for (int i = 0; i < 300000; ++i) unclosed += "<array>";
  EXPECT_EQ(parseInfoDictionary(unclosed), std::nullopt);

  // Closing tags inside comments close nothing, so they must not hide the depth either.
  std::string commented = kXmlHead;
  for (int i = 0; i < 300000; ++i) commented += "<array><!-- </array> -->";
  EXPECT_EQ(parseInfoDictionary(commented), std::nullopt);

  std::string closed = kXmlHead + "<dict><key>CFBundleIdentifier</key><string>x</string>";
  closed += "<key>Deep</key>";
  for (int i = 0; i < 150000; ++i) closed += "<array>";
  for (int i = 0; i < 150000; ++i) closed += "</array>";
  closed += "</dict></plist>";
  EXPECT_EQ(parseInfoDictionary(closed), std::nullopt);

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
