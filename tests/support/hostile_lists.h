// Property lists built to exhaust a reader: binary lists nested or shared beyond any real one, and
// XML lists whose one string is megabytes of references; pane tables built to exhaust whoever lays
// their texts out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tests {

std::string bigEndian(std::uint64_t value, int width);

// A binary list of objects already encoded with references of refWidth bytes; object 0 is the top.
std::string binaryList(const std::vector<std::string>& objects, int refWidth);

// Object i is an array holding object i + 1 once (a chain) or twice (each level doubling the tree).
std::string nestedArrays(std::size_t levels, int refsPerLevel);

// A dictionary naming an icon, with one string of nearly bytes of "&amp;" beside it.
std::string referencesList(std::size_t bytes);

// The pane texts that cost most while their table stays under its 4 MiB: the name's placeholder
// "%@" over and over (each becomes the 16 bytes of the name), and one word without a break.
struct HostileText {
  const char* name;
  std::string text;
  std::size_t shownBytes;  // of the text the pane gives for it
};
std::vector<HostileText> hostilePaneTexts();

// A copy of the pane bundle at source in folder, named as the original, whose English table holds
// only key with text; the path of the copy.
std::string paneBundleWith(const std::string& source, const std::string& folder,
                           const std::string& key, const std::string& text);

}  // namespace tests
