// The random part of the names the program makes where others may write (hidden temporary
// entries, the demo's folder), so that no one can hold such a name ready for it.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// count lowercase hexadecimal digits from the kernel's random source.
std::string randomHexDigits(std::size_t count);

}  // namespace platform
