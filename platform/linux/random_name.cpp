/*
 * Makes names from a prefix and random hexadecimal digits, and recognises them by length, prefix
 * and digit set alone, so a match does not prove that a name was made here.
 */
#include "platform/linux/random_name.h"

#include <sys/random.h>

#include <cerrno>
#include <random>
#include <vector>

namespace platform {

std::string randomHexDigits(std::size_t count) {
  // Each byte gives two digits, rounded up: 5 digits take 3 bytes, and the low half of the last
  // goes unused.
  std::vector<unsigned char> bytes((count + 1) / 2);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (read > 0) {
      // getrandom may deliver fewer bytes than asked for, so the next call fills in behind those
      // already there.
      got += static_cast<std::size_t>(read);
    } else if (errno != EINTR) {
      break;
    }
  }
  // A kernel without getrandom(2): the library's own source, random_device, is no weaker.
  if (got < bytes.size()) {
    std::random_device device;
    for (std::size_t i = got; i < bytes.size(); ++i)
      bytes[i] = static_cast<unsigned char>(device());
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string digits;
  digits.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char byte = bytes[i / 2];
    digits += kDigits[i % 2 == 0 ? byte >> 4 : byte & 0x0F];
  }
  return digits;
}

std::string temporaryName(std::string_view prefix, std::size_t digits) {
  return std::string(prefix).append(randomHexDigits(digits));
}

bool isTemporaryName(std::string_view name, std::string_view prefix, std::size_t digits) {
  if (name.size() != prefix.size() + digits || !name.starts_with(prefix)) return false;
  for (const char c : name.substr(prefix.size())) {
    // Uppercase digits fail, since randomHexDigits never writes them.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace platform
