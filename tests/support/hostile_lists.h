// Property lists built to exhaust a reader: binary lists nested or shared beyond any real one, and
// XML lists whose one string is megabytes of references.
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

}  // namespace tests
