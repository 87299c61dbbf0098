// Metadata queries that let the window know while a discovery pass is gathering.
#pragma once

#include <functional>
#include <memory>

#include "platform/metadata_query.h"
#include "platform/notification_center.h"

namespace host::gui {

// Hands out the platform's queries behind a thin wrapper. A query gathers from a start that
// succeeded until its finish has been handled or it is stopped. The wrapper answers for the query
// in the finish notification (it posts it again as its own sender), so a pane that observes the
// query it was given sees every finish once.
class WatchedMetadataQueries : public platform::MetadataQueries {
 public:
  WatchedMetadataQueries(platform::MetadataQueries& queries, platform::NotificationCenter& center)
      : queries_(queries), center_(center) {}
  // The queries made here must be gone before this.
  ~WatchedMetadataQueries() override = default;

  std::unique_ptr<platform::MetadataQuery> newQuery() override;

  bool isGathering() const { return gathering_ > 0; }
  // Called with true when some query begins gathering and with false when none gathers any more.
  void setGatheringChanged(std::function<void(bool)> changed) { changed_ = std::move(changed); }

 private:
  class Query;

  void queryGathering(bool gathering);

  platform::MetadataQueries& queries_;
  platform::NotificationCenter& center_;
  std::function<void(bool)> changed_;
  int gathering_ = 0;
};

}  // namespace host::gui
