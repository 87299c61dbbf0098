// A bundle reader for tests: takes CFBundleIdentifier out of the Info.plist text that
// temporary_tree.h writes, and counts every bundle it is asked for.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "platform/bundle_reader.h"

namespace platform::testing {

class InfoPlistReaderDouble : public BundleReader {
 public:
  // Each bundleWithPath takes at least delay, to hold a pass open long enough to stop it.
  explicit InfoPlistReaderDouble(std::chrono::milliseconds delay = {}) : delay_(delay) {}

  std::optional<BundleFacts> bundleWithPath(const std::string& path) const override;
  std::vector<BundleFacts> bundlesFromDirectory(const std::string&) const override { return {}; }

  // How often each path was asked for.
  std::map<std::string, int> calls() const;
  int callCount() const;

 private:
  std::chrono::milliseconds delay_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, int> calls_;
};

}  // namespace platform::testing
