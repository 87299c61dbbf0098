// What the finder and the pane need of a bundle reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What the installation rules read from one bundle.
struct BundleFacts {
  std::optional<std::string> identifier;  // absent for a plain folder
  std::optional<std::string> version;     // the CFBundleVersion string
  std::uint32_t packageType = 0;          // four-character code, first character most significant
  std::string bundlePath;                 // absolute and normal path of the bundle itself

  bool operator==(const BundleFacts&) const = default;
};

class BundleReader {
 public:
  virtual ~BundleReader() = default;

  // The bundle whose directory is at path, or none when no directory is there. A plain folder is a
  // bundle without identifier. Its bundlePath is path made absolute and normal with each ".."
  // resolved as the system resolves it (platform/path.h), so its folder is the one that holds it.
  virtual std::optional<BundleFacts> bundleWithPath(const std::string& path) const = 0;

  // One entry for each bundle and plain folder directly inside folder, in the reader's listing
  // order. A missing, unreadable or empty folder gives an empty listing.
  virtual std::vector<BundleFacts> bundlesFromDirectory(const std::string& folder) const = 0;
};

// The folder that holds the bundle at bundlePath: the path without its last component, absolute,
// with no trailing slash ("/" for the root). Every caller derives it here, so one folder always
// gives the same text. Text only: a ".." that a reader left in bundlePath stays as written.
std::string installationFolder(std::string_view bundlePath);

// Whether a folder called name is an application bundle by its name alone: one that ends in ".app"
// after at least one character, letter case counting as the file systems the reader reads count
// it. The search tests such a folder and never looks inside it; the Browse dialog opens it like a
// file.
bool isApplicationBundleName(std::string_view name);

}  // namespace platform
