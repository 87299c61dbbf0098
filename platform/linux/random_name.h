// The random part of the names the program makes where others may write (hidden temporary
// entries, the demo's folder), so that no one can hold such a name ready for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// count lowercase hexadecimal digits from the kernel's random source.
std::string randomHexDigits(std::size_t count);

// A temporary name for an entry about to be put in place: prefix and digits random digits.
std::string temporaryName(std::string_view prefix, std::size_t digits);
// Whether name is one that temporaryName(prefix, digits) could give.
bool isTemporaryName(std::string_view name, std::string_view prefix, std::size_t digits);

}  // namespace platform
