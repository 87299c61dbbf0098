// Our metadata search: queries answered by walking folder trees on worker threads, with each pass's
// end reported through the run loop's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle_reader.h"
#include "platform/metadata_query.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"

namespace platform {

// A query for "kMDItemCFBundleIdentifier == VALUE" finds the folders below the roots whose bundle,
// read through reader, has exactly the identifier VALUE (plain, case-sensitive equality); each
// result's kMDItemPath is the folder's absolute path, and results are sorted by path, bytewise. Any
// other predicate, or none, finds nothing. Where the walk goes is said in file_tree_walk.h.
//
// Each startQuery begins a pass with no results, which ends in one
// NSMetadataQueryDidFinishGatheringNotification, with the query as object, posted on the run loop's
// thread once the results are in place. Starting again while gathering abandons the earlier pass:
// only the latest start finishes. stopQuery abandons the pass under way: its workers stop soon and
// its finish is never delivered, even when it was already queued; the results are kept. Results
// change only when a pass begins or finishes, so with disableUpdates there is nothing left to hold
// back. Destroying a query stops it, waits for its threads, and leaves the tasks it queued
// harmless.
//
// A query is used from the run loop's thread. reader is called from several worker threads at once.
// reader, runLoop and center must outlive every query made.
class FileTreeMetadataQueries : public MetadataQueries {
 public:
  // roots: the folders searched, "/" when none are given; relative ones are taken from the working
  // folder now. workers: threads per pass, 0 for enough to keep a cold disk busy.
  FileTreeMetadataQueries(std::vector<std::string> roots, const BundleReader& reader,
                          RunLoop& runLoop, NotificationCenter& center, unsigned workers = 0);

  std::unique_ptr<MetadataQuery> newQuery() override;

  // How many folders the pass begun last by any of these queries has read so far, for a user
  // interface to show progress; 0 before the first pass. Called on the run loop's thread.
  std::uint64_t foldersRead() const;

 private:
  std::vector<std::string> roots_;
  // The count of the pass begun last; each pass has its own, so that the threads of an abandoned
  // pass cannot add to a newer one.
  std::shared_ptr<std::shared_ptr<std::atomic<std::uint64_t>>> latestCount_ =
      std::make_shared<std::shared_ptr<std::atomic<std::uint64_t>>>();
  const BundleReader& reader_;
  RunLoop& runLoop_;
  NotificationCenter& center_;
  unsigned workers_;
};

}  // namespace platform
