/*
 * Counts each request by path and then passes it on to the wrapped reader; one mutex guards the
 * counts, so several threads may ask at once.
 */
#include "tests/platform/counting_bundle_reader.h"

#include <thread>

namespace platform::testing {

std::optional<BundleFacts> CountingBundleReader::bundleWithPath(const std::string& path) const {
  {
    std::lock_guard lock(mutex_);
    ++calls_[path];
  }
  // Sleeps with the lock released, so delayed calls overlap and callCount can answer meanwhile.
  if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
  return reader_.bundleWithPath(path);
}

std::map<std::string, int> CountingBundleReader::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

int CountingBundleReader::callCount() const {
  std::lock_guard lock(mutex_);
  int count = 0;
  for (const auto& [path, times] : calls_) count += times;
  return count;
}

}  // namespace platform::testing
