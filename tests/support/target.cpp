/*
 * Returns the profile's constants through plain getters and builds the derived test values on top
 * of them. The version texts all come from one range, worked out by inverting a truncating
 * division, and the changed-case text comes from ICU's per-character mappings. No state is kept,
 * so calls may come in any order and each one computes its result anew.
 */
#include "tests/support/target.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <limits>

#include "finder/profile.h"
#include "finder/profile_names.h"

namespace tests::profile {
namespace {

struct Versions {
  std::int64_t lowest, highest;
};

// The integer values n with n / divisor, the fraction dropped, equal to the quotient: of the
// quotient's sign times the divisor's, |n| from |quotient| * |divisor| for |divisor| values; for a
// quotient of 0 both sides of 0. Clamped to what a version's integer value can be.
Versions versions() {
  // Widened before llabs, so that even the lowest 32-bit divisor has an absolute value, and the
  // product below is computed in 64 bits.
  const std::int64_t size = std::llabs(std::int64_t{cCSBundleVersionDivFactor});
  const std::int64_t q = cCSVersionSupported;
  std::int64_t lowest = 0, highest = 0;
  if (q == 0) {
    lowest = -(size - 1);
    highest = size - 1;
  } else {
    const std::int64_t from = std::llabs(q) * size, to = from + size - 1;
    // Equal signs give a positive range, unequal ones mirror it: quotient 7 with divisor 100 gives
    // 700 to 799, with divisor -100 it gives -799 to -700.
    const bool positive = (q > 0) == (cCSBundleVersionDivFactor > 0);
    lowest = positive ? from : -to;
    highest = positive ? to : -from;
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return {lowest < kMin ? kMin : lowest, highest > kMax ? kMax : highest};
}

bool sameIgnoringCase(UChar32 a, UChar32 b) {
  return u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT);
}

}  // namespace

std::string id() { return cCSAppId; }
std::string keyword() { return cCSAppFolder; }
std::string name() { return cCSAppDisplayName; }
std::int32_t divisor() { return cCSBundleVersionDivFactor; }
std::int32_t quotient() { return cCSVersionSupported; }
std::int32_t depth() { return cRecursiveDirDepth; }
std::string className() { return finder::kPaneClassName; }

std::string bundleName() { return className() + ".bundle"; }
std::string linkTail() { return "/private/tmp/" + className(); }

std::string otherCase(std::string_view text) {
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    const UChar32 other = c < 0 ? c : u_isULowercase(c) ? u_toupper(c) : u_tolower(c);
    // Ill-formed bytes, uncased characters and one-way mappings are copied unchanged. Dotless i,
    // for example, uppercases to I, but the two fold differently.
    if (c < 0 || other == c || !sameIgnoringCase(c, other)) {
      out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
      continue;
    }
    std::uint8_t encoded[U8_MAX_LENGTH];
    std::int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, other);
    out.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
  }
  return out;
}

std::string idOtherCase() { return otherCase(id()); }
std::string lookAlikeId() { return id() + ".helper"; }

std::string version() {
  const Versions v = versions();
  // Rounds up: 700 to 799 gives 750, and a range of one value gives that value.
  return std::to_string(v.lowest + (v.highest - v.lowest + 1) / 2);
}
std::string lowestVersion() { return std::to_string(versions().lowest); }
std::string highestVersion() { return std::to_string(versions().highest); }
// Still 64-bit here, so stepping past a clamped end gives a number outside the 32-bit range
// instead of wrapping.
std::string earlierVersion() { return std::to_string(versions().lowest - 1); }
std::string laterVersion() { return std::to_string(versions().highest + 1); }

std::string folderName() { return "Acme " + keyword(); }

std::string nearMissFolderName() {
  const std::string word = keyword();
  // Counts bytes, starting past the lead byte; the loop then skips UTF-8 continuation bytes. The
  // keyword must not be empty, or substr throws.
  std::size_t after = 1;
  // After the first character, not inside it.
  while (after < word.size() && (static_cast<unsigned char>(word[after]) & 0xC0) == 0x80) ++after;
  return word.substr(0, after) + " " + word.substr(after);
}

}  // namespace tests::profile
