// Caseless comparison and search on arbitrary bytes, valid UTF-8 or not. Checks the properties the
// rules rely on, and on valid text agrees with ICU's own full-folding comparison.
#include <fuzzer/FuzzedDataProvider.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// UTF-16 of valid UTF-8, or none.
std::optional<std::u16string> utf16(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), length, nullptr, text.data(),
                static_cast<std::int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return std::nullopt;
  return out;
}

std::string asciiUpper(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string a = provider.ConsumeRandomLengthString();
  const std::string b = provider.ConsumeRandomLengthString();
  const std::string c = provider.ConsumeRemainingBytesAsString();
  using platform::containsIgnoringCase;
  using platform::equalsIgnoringCase;

  check(equalsIgnoringCase(a, a));
  check(containsIgnoringCase(a, a));
  check(containsIgnoringCase(a, ""));
  const bool ab = equalsIgnoringCase(a, b);
  check(ab == equalsIgnoringCase(b, a));
  if (ab) check(containsIgnoringCase(a, b) && containsIgnoringCase(b, a));
  if (ab && equalsIgnoringCase(b, c)) check(equalsIgnoringCase(a, c));
  const std::string upper = asciiUpper(a);
  check(equalsIgnoringCase(a, upper));

  const auto a16 = utf16(a);
  const auto b16 = utf16(b);
  // Valid text is found inside any text built around it, ASCII letters in either case. Invalid text
  // need not be: beside other bytes an incomplete sequence may become part of a character.
  if (a16) {
    check(containsIgnoringCase(c + a + c, a));
    check(containsIgnoringCase(asciiUpper(c) + upper + asciiUpper(c), a));
  }
  // A byte that is no part of valid UTF-8 is never found in valid text, not even inside a
  // character.
  if (b16 && !a16) check(!containsIgnoringCase(b, a));
  if (a16 && b16) {
    UErrorCode status = U_ZERO_ERROR;
    const bool icuEqual =
        u_strCaseCompare(reinterpret_cast<const UChar*>(a16->data()),
                         static_cast<std::int32_t>(a16->size()),
                         reinterpret_cast<const UChar*>(b16->data()),
                         static_cast<std::int32_t>(b16->size()), U_FOLD_CASE_DEFAULT, &status) == 0;
    check(U_SUCCESS(status));
    check(ab == icuEqual);
  }
  return 0;
}
