// The bundle reader over real folders on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle_reader.h"
#include "platform/linux/remembered_bundle_facts.h"

namespace platform {

// Every directory is a bundle; one without a readable identifier is a plain folder. The facts come
// from Contents/Info.plist, or from Info.plist at the bundle's root when there is no
// Contents/Info.plist, and the package type from Contents/PkgInfo before Info.plist.
class DiskBundleReader : public BundleReader {
 public:
  // With memory, which must outlive the reader, a bundle whose files are as they were when it was
  // last read gives the facts read then.
  explicit DiskBundleReader(RememberedBundleFacts* memory = nullptr) : memory_(memory) {}

  std::optional<BundleFacts> bundleWithPath(const std::string& path) const override;
  std::vector<BundleFacts> bundlesFromDirectory(const std::string& folder) const override;

 private:
  RememberedBundleFacts* memory_;
};

// The facts of the bundle at bundlePath whose information dictionary and Contents/PkgInfo hold
// these bytes, none for a file that is missing or unreadable: identifier and version from the
// dictionary, the package type from PkgInfo when it has its eight bytes, else from the dictionary's
// CFBundlePackageType when that is four bytes long. Everything the reader takes from a bundle's
// files passes through here.
BundleFacts factsFromContents(std::string bundlePath, std::optional<std::string_view> infoPlist,
                              std::optional<std::string_view> pkgInfo);

}  // namespace platform
