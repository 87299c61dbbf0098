/*
 * Wraps a search's queries so that starts are counted and the newest pass is tracked while the
 * pane uses an ordinary query. A wrapper observes its inner query on the search center and posts
 * the finish again on the pane's center with itself as sender. The counters sit in one Watch
 * shared by the factory and its wrappers, so a wrapper that outlives the factory can still update
 * them.
 */
#include "host/session/watched_metadata_queries.h"

#include <string>

namespace host {

class WatchedMetadataQueries::WatchedQuery : public platform::MetadataQuery {
 public:
  WatchedQuery(std::unique_ptr<platform::MetadataQuery> query,
               platform::NotificationCenter& searchCenter, platform::NotificationCenter& paneCenter,
               std::shared_ptr<Watch> watch)
      : query_(std::move(query)),
        searchCenter_(searchCenter),
        paneCenter_(paneCenter),
        watch_(std::move(watch)) {
    // Naming query_ as the sender keeps other queries' finishes out. The observer is this, the
    // same key the destructor removes.
    searchCenter_.addObserver(
        this, [this](const platform::Notification&) { passOnFinish(); },
        std::string(platform::NSMetadataQueryDidFinishGatheringNotification), query_.get());
  }
  ~WatchedQuery() override {
    searchCenter_.removeObserver(this);
    // Only the owner of the newest pass may end it here: if one query began pass 1 and another
    // pass 2, destroying the first leaves gathering set.
    if (pass_ == watch_->pass) watch_->gathering = false;
  }

  void setPredicate(const platform::Predicate& predicate) override {
    query_->setPredicate(predicate);
  }
  bool startQuery() override {
    ++watch_->starts;
    pass_ = ++watch_->pass;
    const bool started = query_->startQuery();
    // A query that does not start never finishes; nothing is under way.
    watch_->gathering = started;
    return started;
  }
  void disableUpdates() override { query_->disableUpdates(); }
  std::vector<platform::MetadataItem> results() const override { return query_->results(); }
  void stopQuery() override {
    query_->stopQuery();
    watch_->gathering = false;
  }

 private:
  void passOnFinish() {
    // Taken before the post because the handler may start a query: if it is 3 here and 4
    // afterwards, gathering belongs to pass 4 and is left alone.
    const int pass = watch_->pass;
    paneCenter_.postNotification(
        {std::string(platform::NSMetadataQueryDidFinishGatheringNotification), this});
    // The pass ends when its handler has run, unless the handler began another.
    if (watch_->pass == pass) watch_->gathering = false;
  }

  std::unique_ptr<platform::MetadataQuery> query_;
  platform::NotificationCenter& searchCenter_;
  platform::NotificationCenter& paneCenter_;
  std::shared_ptr<Watch> watch_;
  int pass_ = 0;
};

WatchedMetadataQueries::WatchedMetadataQueries(platform::MetadataQueries& search,
                                               platform::NotificationCenter& searchCenter,
                                               platform::NotificationCenter& paneCenter)
    : search_(search), searchCenter_(searchCenter), paneCenter_(paneCenter) {}

std::unique_ptr<platform::MetadataQuery> WatchedMetadataQueries::newQuery() {
  std::unique_ptr<platform::MetadataQuery> query = search_.newQuery();
  if (!query) return nullptr;
  return std::make_unique<WatchedQuery>(std::move(query), searchCenter_, paneCenter_, watch_);
}

}  // namespace host
