// The leading integer of arbitrary bytes, checked against the C library's strtol, which reads the
// same white space, sign and digits and saturates at the wider long range.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::int32_t value = platform::leadingIntValue(text);

  errno = 0;
  const long wide = std::strtol(text.c_str(), nullptr, 10);
  const long expected =
      wide > std::numeric_limits<std::int32_t>::max()   ? std::numeric_limits<std::int32_t>::max()
      : wide < std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::min()
                                                        : wide;
  if (value != expected) std::abort();

  // What follows the digits never changes the value.
  if (platform::leadingIntValue(text + "x9") != value) std::abort();
  return 0;
}
