// Builds bundle trees in a temporary folder, so a test states the tree it needs in a few lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/target.h"

namespace tests {

enum class PlistFormat { xml, binary };

// What a bundle written by BundleTree holds. The default is a supported copy of the profile's
// target.
struct BundleContents {
  std::optional<std::string> identifier = profile::id();
  std::optional<std::string> version = profile::version();
  std::optional<std::string> packageType = std::nullopt;  // CFBundlePackageType in Info.plist
  std::optional<std::string> pkgInfo = "APPL????";        // Contents/PkgInfo; none when absent
  PlistFormat format = PlistFormat::xml;
  bool flat = false;  // Info.plist at the bundle's root rather than in Contents/
};

// The Info.plist holding the strings present in contents, XML or binary, written with libplist.
std::string infoPlist(const BundleContents& contents);

// A new temporary folder, removed with everything in it when the tree goes. Paths given to the
// builders are relative to it; missing parent folders are made.
// prefix and then n in decimal. Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
// the inlined copy in "literal" + std::to_string(n).
inline std::string numbered(std::string_view prefix, int n) {
  std::string name(prefix);
  name += std::to_string(n);
  return name;
}

class BundleTree {
 public:
  BundleTree();
  ~BundleTree();
  BundleTree(const BundleTree&) = delete;
  BundleTree& operator=(const BundleTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(std::string_view relative) const;

  BundleTree& bundle(std::string_view relative, const BundleContents& contents = {});
  BundleTree& folder(std::string_view relative);
  BundleTree& file(std::string_view relative, std::string_view bytes);
  BundleTree& link(std::string_view relative, std::string_view target);
  BundleTree& fifo(std::string_view relative);
  // A UNIX socket left behind, as a server that exited leaves it.
  BundleTree& socket(std::string_view relative);

 private:
  std::string root_;
};

}  // namespace tests
