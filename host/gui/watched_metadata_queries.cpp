/*
 * Wraps each platform query so that its gathering state feeds one count shared through the owner,
 * which reports when that count leaves zero or returns to it. A successful start adds the query;
 * its finish, a stop or its destruction takes it out.
 */
#include "host/gui/watched_metadata_queries.h"

#include <string>

namespace host::gui {

class WatchedMetadataQueries::Query : public platform::MetadataQuery {
 public:
  Query(std::unique_ptr<platform::MetadataQuery> query, WatchedMetadataQueries& owner)
      : query_(std::move(query)), owner_(owner) {
    owner_.center_.addObserver(
        this, [this](const platform::Notification&) { finished(); },
        std::string(platform::NSMetadataQueryDidFinishGatheringNotification), query_.get());
  }
  ~Query() override {
    // The observer's callback captures this, so it goes first; a query destroyed while gathering
    // then gives back its place in the count.
    owner_.center_.removeObserver(this);
    setGathering(false);
  }

  void setPredicate(const platform::Predicate& predicate) override {
    query_->setPredicate(predicate);
  }
  bool startQuery() override {
    const bool started = query_->startQuery();
    if (started) setGathering(true);
    return started;
  }
  void disableUpdates() override { query_->disableUpdates(); }
  std::vector<platform::MetadataItem> results() const override { return query_->results(); }
  void stopQuery() override {
    query_->stopQuery();
    setGathering(false);
  }

 private:
  void finished() {
    owner_.center_.postNotification(
        {std::string(platform::NSMetadataQueryDidFinishGatheringNotification), this});
    // Follows the post, so the query still counts as gathering while its finish is announced.
    setGathering(false);
  }

  void setGathering(bool gathering) {
    // Makes repeats harmless: a stop after the finish does not subtract twice.
    if (gathering_ == gathering) return;
    gathering_ = gathering;
    owner_.queryGathering(gathering);
  }

  std::unique_ptr<platform::MetadataQuery> query_;
  WatchedMetadataQueries& owner_;
  bool gathering_ = false;
};

std::unique_ptr<platform::MetadataQuery> WatchedMetadataQueries::newQuery() {
  std::unique_ptr<platform::MetadataQuery> query = queries_.newQuery();
  if (!query) return nullptr;
  return std::make_unique<Query>(std::move(query), *this);
}

void WatchedMetadataQueries::queryGathering(bool gathering) {
  const bool before = isGathering();
  gathering_ += gathering ? 1 : -1;
  // With two queries the count going 0 to 1 reports true, 1 to 2 and 2 to 1 report nothing, and 1
  // to 0 reports false.
  if (before != isGathering() && changed_) changed_(isGathering());
}

}  // namespace host::gui
