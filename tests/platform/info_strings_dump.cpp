// Prints, for each file named, what the information dictionary reader takes from it, one JSON line
// each, for fuzz/plistlib_oracle.py to hold against plistlib: the three strings, and for an XML
// list every entry of its top-level dictionary as [key, type, value]. With --framed, the files are
// inputs of the bundle_facts fuzz target and only their Info.plist part is read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/info_dictionary.h"
#include "platform/linux/info_dictionary_xml.h"

namespace {

// Hex keeps any bytes a list may hold out of the JSON's way.
std::string hex(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out + "\"";
}

std::string hexOrNull(const std::optional<std::string>& text) { return text ? hex(*text) : "null"; }

const char* typeName(platform::XmlValueType type) {
  using enum platform::XmlValueType;
  switch (type) {
    case kString:
      return "string";
    case kInteger:
      return "integer";
    case kReal:
      return "real";
    case kDate:
      return "date";
    case kData:
      return "data";
    case kTrue:
      return "true";
    case kFalse:
      return "false";
    case kArray:
      return "array";
    case kDictionary:
      return "dict";
  }
  return "?";
}

// The entries of an XML list's top-level dictionary; null for a binary list or a refused one.
std::string entriesOf(std::string_view bytes) {
  std::vector<platform::XmlEntry> entries;
  if (bytes.starts_with("bplist00") || !platform::parseXmlInfoDictionary(bytes, &entries)) {
    return "null";
  }
  std::string out = "[";
  for (const platform::XmlEntry& entry : entries) {
    if (out.size() > 1) out += ',';
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on literal + string.
    out += '[';
    out += hex(entry.key);
    out += ",\"";
    out += typeName(entry.type);
    out += "\",";
    out += hex(entry.value);
    out += ']';
  }
  return out + "]";
}

// The bundle_facts framing: a flags byte, the PkgInfo's length, the PkgInfo, then the Info.plist.
std::string_view infoPlistPart(std::string_view input) {
  if (input.size() < 2) return {};
  const std::size_t pkgInfo =
      std::min<std::size_t>(static_cast<unsigned char>(input[1]), input.size() - 2);
  return input.substr(2 + pkgInfo);
}

void print(int index, std::string_view bytes) {
  const std::optional<platform::InfoStrings> strings = platform::parseInfoDictionary(bytes);
  std::string line = "{\"index\":" + std::to_string(index) + ",\"strings\":";
  if (strings) {
    line += "{\"CFBundleIdentifier\":" + hexOrNull(strings->identifier) +
            ",\"CFBundleVersion\":" + hexOrNull(strings->version) +
            ",\"CFBundlePackageType\":" + hexOrNull(strings->packageType) + "}";
  } else {
    line += "null";
  }
  line += ",\"entries\":" + entriesOf(bytes);
  std::fputs((line + "}\n").c_str(), stdout);
}

int stream() {
  for (int index = 0;; ++index) {
    unsigned char size[4];
    if (std::fread(size, 1, 4, stdin) != 4) return 0;
    std::string bytes(std::size_t{size[0]} | std::size_t{size[1]} << 8 |
                          std::size_t{size[2]} << 16 | std::size_t{size[3]} << 24,
                      '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), stdin) != bytes.size()) return 2;
    print(index, bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--stream") return stream();
  bool framed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    if (path == "--framed") {
      framed = true;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    print(i, framed ? infoPlistPart(bytes) : std::string_view(bytes));
  }
  return 0;
}
