// Reads the program's JSON back as a reader that keeps every byte would: a \udcXX escape is the
// byte 0xXX of a path that is not valid UTF-8, as Python's json.loads with os.fsencode gives it.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace test_support {

// The value on line, with every \udcXX given back as its byte; discarded (is_discarded()) when the
// line is no JSON, or holds the stand-ins the reading uses.
nlohmann::ordered_json parseLosslessJson(std::string_view line);

}  // namespace test_support
