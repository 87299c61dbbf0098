/*
 * Writes property lists directly as bytes, without a property list library. nestedArrays makes the
 * encoded objects and binaryList frames them with header, offset table and trailer, both taking
 * their numbers from bigEndian. The XML list and the pane texts are repeated up to a byte budget
 * in memory; paneBundleWith is the one that writes to disk.
 */
#include "tests/support/hostile_lists.h"

#include <filesystem>
#include <fstream>
#include <string_view>

#include "finder/profile.h"

namespace tests {

std::string bigEndian(std::uint64_t value, int width) {
  std::string out;
  for (int k = width - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xff);
  return out;
}

std::string binaryList(const std::vector<std::string>& objects, int refWidth) {
  std::string out = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(out.size());
    out += object;
  }
  // The header counts in the offsets, so object 0 is at 8. Offsets take 4 bytes, and the trailer
  // after the table is 32 bytes long.
  const std::uint64_t table = out.size();
  for (const std::uint64_t offset : offsets) out += bigEndian(offset, 4);
  out += std::string(6, '\0') + char{4} + static_cast<char>(refWidth);
  out += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
  return out;
}

std::string nestedArrays(std::size_t levels, int refsPerLevel) {
  std::vector<std::string> objects;
  for (std::size_t i = 0; i + 1 < levels; ++i) {
    // The count sits in the marker's low four bits, so refsPerLevel must stay below 15. Three
    // levels of two references give three objects but a tree of 1 + 2 + 4 arrays.
    std::string array(1, static_cast<char>(0xA0 | refsPerLevel));
    for (int r = 0; r < refsPerLevel; ++r) array += bigEndian(i + 1, 4);
    objects.push_back(array);
  }
  objects.emplace_back(1, static_cast<char>(0xA0));
  return binaryList(objects, 4);
}

std::string referencesList(std::size_t bytes) {
  std::string list =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>CFBundleIconFile</key><string>Icon.png</string><key>Text</key><string>";
  // The tail is counted beforehand, so the list ends at most 4 bytes short of bytes.
  const std::string tail = "</string></dict></plist>\n";
  while (list.size() + tail.size() + 5 <= bytes) list += "&amp;";
  return list + tail;
}

std::vector<HostileText> hostilePaneTexts() {
  // Room for the key and the quotes of the table's one line.
  constexpr std::size_t kBytes = (std::size_t{4} << 20) - 64;
  std::string placeholders;
  for (std::size_t i = 0; i < kBytes / 2; ++i) placeholders += "%@";
  return {{"Placeholders", placeholders, kBytes / 2 * std::string_view(cCSAppDisplayName).size()},
          {"OneWord", std::string(kBytes, 'W'), kBytes}};
}

std::string paneBundleWith(const std::string& source, const std::string& folder,
                           const std::string& key, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path copy = fs::path(folder) / fs::path(source).filename();
  fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // Opening the stream empties the copied table. Key and text go in as they are, so they must
  // already be escaped.
  std::ofstream(copy / "Contents/Resources/en.lproj/Localizable.strings", std::ios::binary)
      << '"' << key << "\" = \"" << text << "\";\n";
  return copy.string();
}

}  // namespace tests
