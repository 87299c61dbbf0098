// The metadata search as the host hands it to the pane, watched so that the user interfaces can
// tell whether a discovery pass is under way and how often the pane has started its query.
#pragma once

#include <memory>

#include "platform/metadata_query.h"
#include "platform/notification_center.h"

namespace host {

class WatchedMetadataQueries : public platform::MetadataQueries {
 public:
  // search's queries post their finish on searchCenter; each is passed on to paneCenter with the
  // pane's own query as its sender, so the pane observes the object it holds.
  WatchedMetadataQueries(platform::MetadataQueries& search,
                         platform::NotificationCenter& searchCenter,
                         platform::NotificationCenter& paneCenter);

  std::unique_ptr<platform::MetadataQuery> newQuery() override;

  int queryStarts() const { return watch_->starts; }
  // From a start that began a pass until its finish has been handled, or the query stopped.
  bool gathering() const { return watch_->gathering; }

 private:
  struct Watch {
    int starts = 0;
    int pass = 0;  // numbers the starts, so a finish can tell whether a newer pass began
    bool gathering = false;
  };
  class WatchedQuery;

  platform::MetadataQueries& search_;
  platform::NotificationCenter& searchCenter_;
  platform::NotificationCenter& paneCenter_;
  std::shared_ptr<Watch> watch_ = std::make_shared<Watch>();
};

}  // namespace host
