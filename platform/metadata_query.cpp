/*
 * Turns a format such as "kMDItemPath == %@" into a Predicate by cutting off the fixed tail and
 * checking the attribute name left.
 */
#include "platform/metadata_query.h"

namespace platform {

std::optional<Predicate> predicateWithFormat(std::string_view format, std::string_view argument) {
  constexpr std::string_view kTail = " == %@";
  // A format that is only the tail would leave an empty name.
  if (format.size() <= kTail.size() || !format.ends_with(kTail)) return std::nullopt;
  const std::string_view attribute = format.substr(0, format.size() - kTail.size());
  for (const char c : attribute) {
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) return std::nullopt;
  }
  return Predicate{std::string(attribute), std::string(argument)};
}

}  // namespace platform
