#include "platform/linux/remembered_bundle_facts.h"

#include <utility>

namespace platform {
namespace {

bool sameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A change time counts as settled when it lies at least kSettledSeconds before started; one in the
// future (a skewed clock, a file system of another machine) never does.
bool settled(const FileStamp& file, const std::timespec& started) {
  if (!file.found) return true;
  const std::timespec& changed = file.changed;
  const std::time_t limit = started.tv_sec - RememberedBundleFacts::kSettledSeconds;
  return changed.tv_sec < limit || (changed.tv_sec == limit && changed.tv_nsec <= started.tv_nsec);
}

std::size_t textBytes(const std::optional<std::string>& text) { return text ? text->size() : 0; }

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
  if (a.found != b.found) return false;
  if (!a.found) return true;
  return a.device == b.device && a.inode == b.inode && a.mode == b.mode && a.size == b.size &&
         sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

RememberedBundleFacts::RememberedBundleFacts(Clock now) : now_(std::move(now)) {}

std::timespec RememberedBundleFacts::realTime() {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

std::optional<BundleFacts> RememberedBundleFacts::recall(const std::string& bundlePath,
                                                         const BundleStamp& stamp) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = entries_.find(bundlePath);
  if (found == entries_.end() || !(found->second.stamp == stamp)) return std::nullopt;
  BundleFacts facts = found->second.facts;
  facts.bundlePath = found->first;
  return facts;
}

void RememberedBundleFacts::remember(const BundleStamp& stamp, const BundleFacts& facts,
                                     std::timespec started) {
  const bool keep = settled(stamp.infoPlist, started) && settled(stamp.flatInfoPlist, started) &&
                    settled(stamp.pkgInfo, started);
  // The entry, its key, the texts on the heap, and what a node of the map costs besides.
  const std::size_t bytes = sizeof(Entry) + sizeof(std::string) + 64 + facts.bundlePath.size() +
                            textBytes(facts.identifier) + textBytes(facts.version);
  const std::lock_guard<std::mutex> lock(mutex_);
  if (const auto old = entries_.find(facts.bundlePath); old != entries_.end()) {
    bytes_ -= old->second.bytes;
    entries_.erase(old);
  }
  // No real bundle comes near this; one that does is read each time.
  if (!keep || bytes > kBudgetBytes / 1024) return;
  if (bytes_ + bytes > kBudgetBytes) {
    entries_.clear();
    bytes_ = 0;
  }
  // The key holds the path; the facts are kept without their own copy of it.
  entries_.emplace(facts.bundlePath,
                   Entry{stamp, {facts.identifier, facts.version, facts.packageType, {}}, bytes});
  bytes_ += bytes;
}

std::size_t RememberedBundleFacts::size() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

}  // namespace platform
