/*
 * Each lookup is counted first, then delayed, checked on disk and read, so even a path that yields
 * nothing shows in the counts. One mutex guards those counts, the only state lookups change.
 */
#include "tests/platform/info_plist_reader_double.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace platform::testing {
namespace {

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> identifierIn(const std::string& plist) {
  constexpr std::string_view kKey = "<key>CFBundleIdentifier</key>";
  auto at = plist.find(kKey);
  if (at == std::string::npos) return std::nullopt;
  at = plist.find("<string>", at);
  if (at == std::string::npos) return std::nullopt;
  // Skips the 8 characters of "<string>": with the tag at 40 and "</string>" at 51, the value is
  // the 3 characters from 48. An empty element gives an empty string, not nullopt.
  at += 8;
  const auto end = plist.find("</string>", at);
  if (end == std::string::npos) return std::nullopt;
  return plist.substr(at, end - at);
}

}  // namespace

std::optional<BundleFacts> InfoPlistReaderDouble::bundleWithPath(const std::string& path) const {
  {
    // The lock ends before the sleep, so concurrent lookups overlap and counts stay readable
    // meanwhile.
    std::lock_guard lock(mutex_);
    ++calls_[path];
  }
  if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  BundleFacts facts;
  facts.bundlePath = path;
  auto plist = readText(path + "/Contents/Info.plist");
  if (!plist) plist = readText(path + "/Info.plist");
  // Without either list, the directory still yields facts.
  if (plist) facts.identifier = identifierIn(*plist);
  return facts;
}

std::map<std::string, int> InfoPlistReaderDouble::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int InfoPlistReaderDouble::callCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& [path, times] : calls_) count += times;
  return count;
}

}  // namespace platform::testing
