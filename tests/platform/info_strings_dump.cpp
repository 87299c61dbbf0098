// Prints, for each file named, what the information dictionary reader takes from it, one JSON line
// each, for fuzz/plistlib_oracle.py to hold against plistlib. With --framed, the files are inputs
// of the bundle_facts fuzz target and only their Info.plist part is read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/info_dictionary.h"

namespace {

// Hex keeps any bytes a binary list may hold out of the JSON's way.
std::string hex(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (const char c : *text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[static_cast<unsigned char>(c) >> 4];
    out += kDigits[static_cast<unsigned char>(c) & 0xF];
  }
  return out + "\"";
}

// The bundle_facts framing: a flags byte, the PkgInfo's length, the PkgInfo, then the Info.plist.
std::string_view infoPlistPart(std::string_view input) {
  if (input.size() < 2) return {};
  const std::size_t pkgInfo =
      std::min<std::size_t>(static_cast<unsigned char>(input[1]), input.size() - 2);
  return input.substr(2 + pkgInfo);
}

void print(int index, const std::optional<platform::InfoStrings>& strings) {
  std::string line = "{\"index\":" + std::to_string(index) + ",\"strings\":";
  if (strings) {
    line += "{\"CFBundleIdentifier\":" + hex(strings->identifier) +
            ",\"CFBundleVersion\":" + hex(strings->version) +
            ",\"CFBundlePackageType\":" + hex(strings->packageType) + "}";
  } else {
    line += "null";
  }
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
    print(index, platform::parseInfoDictionary(bytes));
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
    const std::optional<platform::InfoStrings> strings =
        platform::parseInfoDictionary(framed ? infoPlistPart(bytes) : std::string_view(bytes));
    print(i, strings);
  }
  return 0;
}
