// A bundle reader that passes every request on to another and counts the paths it is asked for.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "platform/bundle_reader.h"

namespace platform::testing {

class CountingBundleReader : public BundleReader {
 public:
  // Each bundleWithPath takes at least delay, to hold a pass open long enough to stop it.
  explicit CountingBundleReader(const BundleReader& reader, std::chrono::milliseconds delay = {})
      : reader_(reader), delay_(delay) {}

  std::optional<BundleFacts> bundleWithPath(const std::string& path) const override;
  std::vector<BundleFacts> bundlesFromDirectory(const std::string& folder) const override {
    return reader_.bundlesFromDirectory(folder);
  }

  // How often each path was asked for.
  std::map<std::string, int> calls() const;
  int callCount() const;

 private:
  const BundleReader& reader_;
  const std::chrono::milliseconds delay_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, int> calls_;
};

}  // namespace platform::testing
