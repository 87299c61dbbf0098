// Information dictionaries: XML property lists through expat, binary ones through libplist, with
// the checks that libplist 2.2 lacks done first.
//
// libplist 2.2 builds and frees its trees by recursion, so a deeply nested list overflows the
// stack: 100000 levels of binary arrays, under a megabyte, crash it. Its binary reader copies a
// shared object once for every reference to it, so twenty objects that each refer twice to the next
// stand for a million nodes, and a few bytes more for more than memory holds. Both shapes are
// refused here before libplist sees them; no real information dictionary comes close to the limits.
#include "platform/linux/info_dictionary.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/linux/info_dictionary_xml.h"

namespace platform {
namespace {

constexpr std::size_t kMaxNesting = 256;
// About what the largest XML list we read could hold, so binary data stands for no more than that.
constexpr std::uint64_t kMaxNodes = std::uint64_t{1} << 20;

std::uint64_t readBigEndian(const unsigned char* at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < width; ++k) value = (value << 8) | at[k];
  return value;
}

constexpr std::size_t kHeader = 8;
constexpr std::size_t kTrailer = 32;

// What the trailer of a binary list says of its objects.
struct BinaryLayout {
  const unsigned char* data;
  std::size_t offsetWidth;
  std::size_t refWidth;
  std::uint64_t objectCount;
  std::uint64_t top;
  std::uint64_t table;  // the offset table, which follows the last object
};

// The trailer's account of the objects, refused when its widths, table or top object lie out of
// range.
std::optional<BinaryLayout> binaryLayout(std::string_view bytes) {
  if (bytes.size() < kHeader + kTrailer) return std::nullopt;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* trailer = data + bytes.size() - kTrailer;
  const BinaryLayout layout{.data = data,
                            .offsetWidth = trailer[6],
                            .refWidth = trailer[7],
                            .objectCount = readBigEndian(trailer + 8, 8),
                            .top = readBigEndian(trailer + 16, 8),
                            .table = readBigEndian(trailer + 24, 8)};
  const std::uint64_t tableEnd = bytes.size() - kTrailer;
  if (layout.offsetWidth < 1 || layout.offsetWidth > 8 || layout.refWidth < 1 ||
      layout.refWidth > 8) {
    return std::nullopt;
  }
  if (layout.table < kHeader || layout.table > tableEnd) return std::nullopt;
  if (layout.objectCount == 0 ||
      layout.objectCount > (tableEnd - layout.table) / layout.offsetWidth ||
      layout.top >= layout.objectCount) {
    return std::nullopt;
  }
  return layout;
}

struct Refs {
  std::uint64_t at = 0;
  std::uint64_t count = 0;
};

// The references an object holds; none for a scalar. Objects lie between header and table.
std::optional<Refs> refsOf(const BinaryLayout& layout, std::uint64_t object) {
  const unsigned char* data = layout.data;
  const std::uint64_t table = layout.table;
  const std::uint64_t offset =
      readBigEndian(data + table + object * layout.offsetWidth, layout.offsetWidth);
  if (offset < kHeader || offset >= table) return std::nullopt;
  const unsigned marker = data[offset];
  const unsigned kind = marker >> 4;
  const bool array = kind == 0xA || kind == 0xC;
  const bool dictionary = kind == 0xD;
  if (!array && !dictionary) return Refs{};
  std::uint64_t count = marker & 0xF;
  std::uint64_t at = offset + 1;
  if (count == 0xF) {  // the count follows as an integer object
    if (at >= table) return std::nullopt;
    const unsigned countMarker = data[at];
    if ((countMarker >> 4) != 0x1 || (countMarker & 0xF) > 3) return std::nullopt;
    const std::size_t width = std::size_t{1} << (countMarker & 0xF);
    if (width >= table - at) return std::nullopt;
    count = readBigEndian(data + at + 1, width);
    at += 1 + width;
  }
  if (dictionary) {  // keys, then values
    if (count > std::numeric_limits<std::uint64_t>::max() / 2) return std::nullopt;
    count *= 2;
  }
  if (count > (table - at) / layout.refWidth) return std::nullopt;
  return Refs{at, count};
}

// Walks the object graph once, each object visited a single time, and reckons the size and depth
// of the tree libplist would expand it into. Refuses cycles and references out of range as
// libplist does, and anything shaped too large.
bool treeWithinLimits(const BinaryLayout& layout) {
  enum : std::uint8_t { kUnseen, kOnPath, kDone };
  std::vector<std::uint8_t> state(layout.objectCount, kUnseen);
  std::vector<std::uint64_t> nodes(layout.objectCount, 0);
  std::vector<std::uint32_t> height(layout.objectCount, 0);
  struct Frame {
    std::uint64_t object;
    Refs refs;
    std::uint64_t next = 0;
    std::uint64_t nodes = 1;
    std::uint32_t height = 1;
  };
  std::vector<Frame> path;
  auto enter = [&](std::uint64_t object) {
    const std::optional<Refs> refs = refsOf(layout, object);
    if (!refs || path.size() >= kMaxNesting) return false;
    state[object] = kOnPath;
    path.push_back(Frame{object, *refs});
    return true;
  };
  auto addChild = [&](Frame& parent, std::uint64_t childNodes, std::uint32_t childHeight) {
    parent.nodes += childNodes;
    parent.height = std::max(parent.height, childHeight + 1);
    return parent.nodes <= kMaxNodes && parent.height <= kMaxNesting;
  };

  if (!enter(layout.top)) return false;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next < frame.refs.count) {
      const std::uint64_t child = readBigEndian(
          layout.data + frame.refs.at + frame.next * layout.refWidth, layout.refWidth);
      ++frame.next;
      if (child >= layout.objectCount || state[child] == kOnPath) return false;
      if (state[child] == kUnseen) {
        if (!enter(child)) return false;
      } else if (!addChild(frame, nodes[child], height[child])) {
        return false;
      }
      continue;
    }
    const Frame done = frame;
    path.pop_back();
    state[done.object] = kDone;
    nodes[done.object] = done.nodes;
    height[done.object] = done.height;
    if (!path.empty() && !addChild(path.back(), done.nodes, done.height)) return false;
  }
  return true;
}

bool binaryShapeWithinLimits(std::string_view bytes) {
  const std::optional<BinaryLayout> layout = binaryLayout(bytes);
  return layout && treeWithinLimits(*layout);
}

std::optional<std::string> stringValue(plist_t dictionary, const char* key) {
  const plist_t item = plist_dict_get_item(dictionary, key);
  if (item == nullptr || plist_get_node_type(item) != PLIST_STRING) return std::nullopt;
  std::uint64_t length = 0;
  const char* text = plist_get_string_ptr(item, &length);
  if (text == nullptr) return std::nullopt;
  return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::optional<InfoStrings> parseInfoDictionary(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  // libplist's own test for its binary reader; everything else is read as XML.
  if (plist_is_binary(bytes.data(), length) == 0) return parseXmlInfoDictionary(bytes);
  if (!binaryShapeWithinLimits(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), length, &root);
  if (root == nullptr) return std::nullopt;
  const std::unique_ptr<void, decltype(&plist_free)> owner(root, &plist_free);
  if (plist_get_node_type(root) != PLIST_DICT) return std::nullopt;
  InfoStrings strings;
  for (const InfoStringKey& key : kInfoStringKeys) strings.*key.member = stringValue(root, key.key);
  return strings;
}

}  // namespace platform
