/*
 * Builds real folder trees for tests: the constructor makes a unique root, the other methods
 * create or change entries below it, and the destructor removes it all. Problems while building
 * are reported as non-fatal test failures, so the test itself goes on. Files and links create
 * their missing parent folders, and bundles are written as files, but mode() needs an entry that
 * already exists.
 */
#include "tests/platform/temporary_tree.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace platform::testing {
namespace {

void makeFolders(const std::filesystem::path& full) {
  // With an error code the call reports instead of throwing; a folder that already exists is no
  // error.
  std::error_code error;
  std::filesystem::create_directories(full, error);
  EXPECT_FALSE(error) << "cannot make " << full << ": " << error.message();
}

}  // namespace

TemporaryTree::TemporaryTree() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/installpane-tree-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
    // root_ stays empty, which tells the destructor there is nothing to remove.
    return;
  }
  root_ = pattern;
}

TemporaryTree::~TemporaryTree() {
  if (root_.empty()) return;
  // Must come before the removal: a folder without read or search permission could not be emptied
  // by an ordinary user.
  for (const auto& path : restricted_) chmod(path.c_str(), 0755);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::string TemporaryTree::path(std::string_view relative) const {
  if (relative.empty()) return root_;
  return root_ + "/" + std::string(relative);
}

void TemporaryTree::folder(std::string_view relative) { makeFolders(path(relative)); }

void TemporaryTree::file(std::string_view relative, std::string_view content) {
  const std::filesystem::path full = path(relative);
  makeFolders(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << content;
  EXPECT_TRUE(out.good()) << "cannot write " << full;
}

// target is stored as given and need not exist; a relative one is resolved from the link's own
// folder.
void TemporaryTree::link(std::string_view relative, const std::string& target) {
  const std::filesystem::path full = path(relative);
  makeFolders(full.parent_path());
  EXPECT_EQ(symlink(target.c_str(), full.c_str()), 0) << "cannot link " << full;
}

void TemporaryTree::mode(std::string_view relative, mode_t mode) {
  const std::string full = path(relative);
  EXPECT_EQ(chmod(full.c_str(), mode), 0) << "cannot change the mode of " << full;
  restricted_.push_back(full);
}

void TemporaryTree::bundle(std::string_view relative, std::string_view identifier) {
  file(std::string(relative) + "/Contents/Info.plist", infoPlist(identifier));
}

void TemporaryTree::flatBundle(std::string_view relative, std::string_view identifier) {
  file(std::string(relative) + "/Info.plist", infoPlist(identifier));
}

// identifier goes into the XML unescaped, so it must not contain & or <.
std::string infoPlist(std::string_view identifier) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<plist version=\"1.0\">\n<dict>\n"
         "  <key>CFBundleIdentifier</key>\n  <string>" +
         std::string(identifier) +
         "</string>\n"
         "  <key>CFBundleVersion</key>\n  <string>10.0</string>\n"
         "</dict>\n</plist>\n";
}

}  // namespace platform::testing
