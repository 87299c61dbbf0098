// The .strings reader on arbitrary bytes. A table it accepts holds valid UTF-8 only, and written
// back in the plainest quoted form it reads as the same table.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/strings_file.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto table = platform::parseStringsFile(bytes);
  if (!table) return 0;

  std::string written;
  for (const auto& [key, value] : *table) {
    check(isValidUtf8(key) && isValidUtf8(value));
    written += quoted(key) + " = " + quoted(value) + ";\n";
  }
  const auto reread = platform::parseStringsFile(written);
  check(reread && *reread == *table);
  return 0;
}
