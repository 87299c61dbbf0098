#include "platform/linux/file_tree_metadata_search.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/linux/absolute_path.h"
#include "platform/linux/file_tree_walk.h"

namespace platform {
namespace {

// On a cold cache the walkers spend most of their time waiting for the disk, one read each, so
// their count is what keeps the device's queue full, not the cores: measured on a virtio disk, 32
// walkers took half the time of 8 and as long as 48, cold, and were no slower warm.
constexpr unsigned kWalkers = 32;

// One gathering pass: its walk, what it has found so far, and its threads' count.
struct Pass {
  Pass(const std::vector<std::string>& roots, const BundleReader& reader, std::string identifier)
      : walk(
            roots,
            [this, &reader, identifier = std::move(identifier)](const std::string& folder) {
              const auto facts = reader.bundleWithPath(folder);
              if (!facts || facts->identifier != identifier) return;
              std::lock_guard lock(mutex);
              found.push_back(folder);
            },
            [count = foldersRead](const std::string&) {
              count->fetch_add(1, std::memory_order_relaxed);
            }) {}

  // Declared before the walk, which counts into it.
  const std::shared_ptr<std::atomic<std::uint64_t>> foldersRead =
      std::make_shared<std::atomic<std::uint64_t>>(0);
  std::mutex mutex;
  std::vector<std::string> found;
  // The threads still walking, and one more held by the starter until every thread is running.
  std::atomic<unsigned> running{1};
  FileTreeWalk walk;
};

// What the queued finish reaches of its query: it outlives the query only as long as a task holds
// it, and says whether the pass is still the one to report.
struct Shared {
  explicit Shared(const MetadataQuery* query, NotificationCenter& center)
      : query(query), center(center) {}

  const MetadataQuery* const query;
  NotificationCenter& center;
  // Held while a finish is delivered, so that a query destroyed on another thread waits for it;
  // recursive, since a handler of the finish may itself destroy the query.
  std::recursive_mutex delivery;
  std::mutex mutex;
  bool alive = true;
  std::shared_ptr<Pass> current;  // the pass whose finish is awaited
  std::vector<MetadataItem> results;
};

void deliverFinish(const std::weak_ptr<Shared>& weakShared, const std::shared_ptr<Pass>& pass,
                   std::vector<MetadataItem>& items) {
  const auto shared = weakShared.lock();
  if (!shared) return;
  std::lock_guard delivery(shared->delivery);
  {
    std::lock_guard lock(shared->mutex);
    if (!shared->alive || shared->current != pass) return;
    shared->current.reset();
    shared->results = std::move(items);
  }
  shared->center.postNotification(
      Notification{std::string(NSMetadataQueryDidFinishGatheringNotification), shared->query});
}

std::vector<MetadataItem> sortedItems(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  // Overlapping roots reach the same folder twice.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<MetadataItem> items;
  items.reserve(paths.size());
  for (auto& path : paths) {
    items.emplace_back(std::map<std::string, std::string, std::less<>>{
        {std::string(kMDItemPath), std::move(path)}});
  }
  return items;
}

// Every signal blocked on the calling thread while one lives, so that the threads it starts
// meanwhile begin with them blocked.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

class FileTreeMetadataQuery : public MetadataQuery {
 public:
  using LatestCount = std::shared_ptr<std::shared_ptr<std::atomic<std::uint64_t>>>;

  FileTreeMetadataQuery(const std::vector<std::string>& roots, const BundleReader& reader,
                        RunLoop& runLoop, NotificationCenter& center, unsigned workers,
                        LatestCount latestCount)
      : roots_(roots),
        latestCount_(std::move(latestCount)),
        reader_(reader),
        runLoop_(runLoop),
        workers_(workers),
        shared_(std::make_shared<Shared>(this, center)) {}

  ~FileTreeMetadataQuery() override {
    {
      std::lock_guard delivery(shared_->delivery);
      std::lock_guard lock(shared_->mutex);
      shared_->alive = false;
      if (shared_->current) shared_->current->walk.cancel();
      shared_->current.reset();
    }
    for (auto& crew : crews_) {
      for (auto& thread : crew.threads) thread.join();
    }
  }

  void setPredicate(const Predicate& predicate) override { predicate_ = predicate; }

  bool startQuery() override {
    abandonCurrent();
    reapFinishedCrews();

    if (!predicate_ || predicate_->attribute != kMDItemCFBundleIdentifier) {
      // Nothing to walk for, but the pass still ends in its one finish.
      std::shared_ptr<Pass> pass = beginPass(std::string());
      runLoop_.perform([weakShared = std::weak_ptr(shared_), pass] {
        std::vector<MetadataItem> none;
        deliverFinish(weakShared, pass, none);
      });
      return true;
    }

    std::shared_ptr<Pass> pass = beginPass(predicate_->value);
    Crew crew{pass, {}};
    // The walkers hear no signal: what a user or the terminal sends is for the thread that runs
    // the user interface, whose handlers (libedit's among them) expect to run there, one at a time.
    const SignalsBlocked forTheWalkers;
    for (unsigned i = 0; i < workers_; ++i) {
      pass->running.fetch_add(1);
      try {
        crew.threads.emplace_back([this, pass] { walkAndFinish(pass); });
      } catch (const std::system_error&) {
        pass->running.fetch_sub(1);
        break;
      }
    }
    if (crew.threads.empty()) {
      std::lock_guard lock(shared_->mutex);
      shared_->current.reset();
      return false;
    }
    crews_.push_back(std::move(crew));
    // The starter's hold: the pass may have been walked completely already.
    if (pass->running.fetch_sub(1) == 1) postFinish(pass);
    return true;
  }

  // Nothing changes the results between the finish and the next start.
  void disableUpdates() override {}

  std::vector<MetadataItem> results() const override {
    std::lock_guard lock(shared_->mutex);
    return shared_->results;
  }

  void stopQuery() override {
    abandonCurrent();
    reapFinishedCrews();
  }

 private:
  // A pass and the threads that walk it.
  struct Crew {
    std::shared_ptr<Pass> pass;
    std::vector<std::thread> threads;
  };

  std::shared_ptr<Pass> beginPass(std::string identifier) {
    auto pass = std::make_shared<Pass>(roots_, reader_, std::move(identifier));
    *latestCount_ = pass->foldersRead;
    std::lock_guard lock(shared_->mutex);
    shared_->current = pass;
    shared_->results.clear();
    return pass;
  }

  void abandonCurrent() {
    std::lock_guard lock(shared_->mutex);
    if (shared_->current) shared_->current->walk.cancel();
    shared_->current.reset();
  }

  // Threads of abandoned passes that are still inside a slow read are left to end on their own,
  // so that starting and stopping never wait for the disk.
  void reapFinishedCrews() {
    std::erase_if(crews_, [](Crew& crew) {
      if (crew.pass->running.load() != 0) return false;
      for (auto& thread : crew.threads) thread.join();
      return true;
    });
  }

  void walkAndFinish(const std::shared_ptr<Pass>& pass) {
    pass->walk.work();
    if (pass->running.fetch_sub(1) == 1) postFinish(pass);
  }

  // Runs once per pass, on whichever thread let go of it last.
  void postFinish(const std::shared_ptr<Pass>& pass) {
    if (pass->walk.cancelled()) return;
    std::vector<std::string> found;
    {
      std::lock_guard lock(pass->mutex);
      found = std::move(pass->found);
    }
    runLoop_.perform([weakShared = std::weak_ptr(shared_), pass,
                      items = sortedItems(std::move(found))]() mutable {
      deliverFinish(weakShared, pass, items);
    });
  }

  const std::vector<std::string> roots_;
  const LatestCount latestCount_;
  const BundleReader& reader_;
  RunLoop& runLoop_;
  const unsigned workers_;
  std::optional<Predicate> predicate_;
  std::shared_ptr<Shared> shared_;
  std::vector<Crew> crews_;
};

}  // namespace

FileTreeMetadataQueries::FileTreeMetadataQueries(std::vector<std::string> roots,
                                                 const BundleReader& reader, RunLoop& runLoop,
                                                 NotificationCenter& center, unsigned workers)
    : reader_(reader),
      runLoop_(runLoop),
      center_(center),
      workers_(workers == 0 ? kWalkers : workers) {
  if (roots.empty()) roots.emplace_back("/");
  for (const auto& root : roots) {
    if (std::optional<std::string> absolute = absolutePath(root))
      roots_.push_back(std::move(*absolute));
  }
}

std::unique_ptr<MetadataQuery> FileTreeMetadataQueries::newQuery() {
  return std::make_unique<FileTreeMetadataQuery>(roots_, reader_, runLoop_, center_, workers_,
                                                 latestCount_);
}

std::uint64_t FileTreeMetadataQueries::foldersRead() const {
  const auto& count = *latestCount_;
  return count ? count->load(std::memory_order_relaxed) : 0;
}

}  // namespace platform
