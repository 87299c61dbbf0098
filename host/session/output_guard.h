// Output that cannot be written is an error, not silence.
#pragma once

#include <string_view>

namespace host {

// Opens /dev/null, read-only, on each of the standard descriptors 0 to 2 that is closed, so that
// no file the program opens later takes that number and receives its output; writing to a
// standard output closed this way fails as it should.
void reserveStandardDescriptors();

// Flushes standard output; false, after the failure line of command on stderr, when what was
// printed could not all be written.
bool standardOutputWritten(std::string_view command);

}  // namespace host
