// The .strings reader on arbitrary bytes. A table it accepts holds valid UTF-8 only, and written
// back in the plainest quoted form it reads as the same table.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/strings_file.h"
#include "platform/text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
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
    check(platform::isValidUtf8(key) && platform::isValidUtf8(value));
    written += quoted(key) + " = " + quoted(value) + ";\n";
  }
  const auto reread = platform::parseStringsFile(written);
  check(reread && *reread == *table);
  return 0;
}
