// A folder tree built for one test under a new temporary folder, removed with everything in it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

class TemporaryTree {
 public:
  TemporaryTree();
  ~TemporaryTree();
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  const std::string& root() const { return root_; }
  // The absolute path of relative inside the tree; the root itself for "".
  std::string path(std::string_view relative) const;

  void folder(std::string_view relative);
  void file(std::string_view relative, std::string_view content);
  void link(std::string_view relative, const std::string& target);
  // Sets the mode of relative; the tree restores read access before removing itself.
  void mode(std::string_view relative, mode_t mode);

  // A bundle whose Info.plist, in its Contents folder, gives identifier.
  void bundle(std::string_view relative, std::string_view identifier);
  // A bundle with its Info.plist directly inside it.
  void flatBundle(std::string_view relative, std::string_view identifier);

 private:
  std::string root_;
  std::vector<std::string> restricted_;
};

// The text of an Info.plist that gives identifier as its CFBundleIdentifier.
std::string infoPlist(std::string_view identifier);

}  // namespace platform::testing
