// The facts of a bundle from arbitrary Info.plist and PkgInfo bytes, XML or binary property lists.
// The input is one byte of flags (bit 0: a PkgInfo is there), one byte with the PkgInfo's length,
// that many PkgInfo bytes, and the Info.plist in the rest. What the reader takes from an XML list
// is held against plistlib apart, by fuzz/plistlib_oracle.py over the corpus this target grows.
#include <plist/plist.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/info_dictionary.h"
#include "platform/text.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

using Plist = std::unique_ptr<void, decltype(&plist_free)>;

// The facts read back from a binary list written by libplist with the strings that were read.
platform::BundleFacts rewritten(const platform::BundleFacts& facts,
                                const std::optional<std::string>& packageType) {
  const Plist dictionary(plist_new_dict(), &plist_free);
  auto put = [&](const char* key, const std::optional<std::string>& value) {
    if (value) plist_dict_set_item(dictionary.get(), key, plist_new_string(value->c_str()));
  };
  put("CFBundleIdentifier", facts.identifier);
  put("CFBundleVersion", facts.version);
  put("CFBundlePackageType", packageType);
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(dictionary.get(), &bytes, &length);
  check(bytes != nullptr);
  const std::string written(bytes, length);
  std::free(bytes);
  return platform::factsFromContents(facts.bundlePath, written, std::nullopt);
}

// Text libplist writes as it stands: valid UTF-8 without NUL, which its C strings cannot hold.
// Binary lists may carry any bytes in a string, and those pass through the reader unchanged.
bool writable(const std::optional<std::string>& text) {
  return !text || (platform::isValidUtf8(*text) && text->find('\0') == std::string::npos);
}

// text in UTF-16, little-endian, with its mark; text is valid UTF-8.
std::string utf16WithMark(const std::string& text) {
  std::u16string units(text.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                static_cast<int32_t>(text.size()), &status);
  check(U_SUCCESS(status));
  std::string out = "\xFF\xFE";
  for (int32_t k = 0; k < length; ++k) {
    out += static_cast<char>(units[k] & 0xFF);
    out += static_cast<char>(units[k] >> 8);
  }
  return out;
}

// A list with no XML declaration and no mark is read as UTF-8; the same text in UTF-16 must say
// the same, which holds expat's UTF-16 path to its UTF-8 one. Text holding a NUL byte is left out:
// expat takes "<\0" at the start for UTF-16 without a mark, so it is not read as UTF-8 at all.
void checkUtf16ReadsTheSame(const std::string& infoPlist) {
  if (infoPlist.starts_with("bplist00") || infoPlist.starts_with("<?xml") ||
      infoPlist.starts_with("\xEF\xBB\xBF") || infoPlist.find('\0') != std::string::npos ||
      !platform::isValidUtf8(infoPlist)) {
    return;
  }
  check(platform::parseInfoDictionary(utf16WithMark(infoPlist)) ==
        platform::parseInfoDictionary(infoPlist));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool hasPkgInfo = (data[0] & 1) != 0;
  const std::size_t pkgInfoLength = std::min<std::size_t>(data[1], size - 2);
  const char* rest = reinterpret_cast<const char*>(data + 2);
  std::optional<std::string> pkgInfo;
  if (hasPkgInfo) pkgInfo.emplace(rest, pkgInfoLength);
  const std::string infoPlist(rest + pkgInfoLength, size - 2 - pkgInfoLength);

  const platform::BundleFacts facts =
      platform::factsFromContents("/Applications/Fuzzed.app", infoPlist, pkgInfo);
  check(facts.bundlePath == "/Applications/Fuzzed.app");
  if (pkgInfo && pkgInfo->size() >= 8) {
    const auto* code = reinterpret_cast<const std::uint8_t*>(pkgInfo->data());
    check(facts.packageType == (std::uint32_t{code[0]} << 24 | std::uint32_t{code[1]} << 16 |
                                std::uint32_t{code[2]} << 8 | code[3]));
  }

  checkUtf16ReadsTheSame(infoPlist);

  // What was read survives being written by libplist and read again.
  if (!writable(facts.identifier) || !writable(facts.version)) return 0;
  const platform::BundleFacts again = rewritten(facts, std::nullopt);
  check(again.identifier == facts.identifier && again.version == facts.version);
  return 0;
}
