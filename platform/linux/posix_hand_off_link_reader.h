// The hand-off link read from open folder descriptors, one component at a time and never through a
// symbolic link below the volume, so nothing can be swapped between a check and what follows it.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include "platform/bundle_reader.h"
#include "platform/hand_off_link_reader.h"
#include "platform/linux/descriptor.h"

namespace platform {

// The bundles in the target folder are read by
// bundleReader through /proc/self/fd, so it reads the very folders that were opened and checked,
// whatever becomes of their names meanwhile; without /proc no bundle is read.
class PosixHandOffLinkReader : public HandOffLinkReader {
 public:
  explicit PosixHandOffLinkReader(const BundleReader& bundleReader) : bundleReader_(bundleReader) {}

  HandOffLinkReading read(const HandOffPlace& place, const HandOffRules& rules) const override;
  // The same, also giving the target folder as it was checked, open for reading, once the way to
  // it passed; what is then put into it goes where the answer was about.
  HandOffLinkReading read(const HandOffPlace& place, const HandOffRules& rules,
                          Descriptor& targetFolder) const;

 private:
  const BundleReader& bundleReader_;
};

}  // namespace platform
