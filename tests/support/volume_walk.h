// A record of everything on a volume that a program could change, to compare before and after: each
// entry's kind, owner, permissions, contents (files), target (links) and extended attributes. Times
// are left out, since making or removing an entry changes the times of the folder that holds it.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/entry_facts.h"

namespace volume_walk {

struct Entry {
  char kind = '?';  // d folder, f file, l link, p FIFO, s socket, c/b device
  mode_t permissions = 0;
  uid_t owner = 0;
  gid_t group = 0;
  std::string contents;  // of a file, or the target of a link, or the device number
  std::map<std::string, std::string> attributes;

  bool operator==(const Entry&) const = default;
};

// Entries by path relative to the root ("" is the root itself).
using Walk = std::map<std::string, Entry>;

inline std::map<std::string, std::string> attributesOf(const std::string& path) {
  std::map<std::string, std::string> attributes;
  std::vector<char> names(65536);
  const ssize_t size = ::llistxattr(path.c_str(), names.data(), names.size());
  for (ssize_t at = 0; size > 0 && at < size;) {
    const std::string name(names.data() + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::vector<char> value(65536);
    const ssize_t length = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    attributes[name] = length < 0 ? "<unreadable>" : std::string(value.data(), length);
  }
  return attributes;
}

inline void walkInto(const std::string& root, const std::string& relative, Walk& walk) {
  const std::string path = relative.empty() ? root : root + "/" + relative;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  Entry entry;
  entry.permissions = st.st_mode & 07777;
  entry.owner = st.st_uid;
  entry.group = st.st_gid;
  entry.attributes = attributesOf(path);
  if (S_ISDIR(st.st_mode)) {
    entry.kind = 'd';
  } else if (S_ISREG(st.st_mode)) {
    entry.kind = 'f';
    std::ifstream in(path, std::ios::binary);
    entry.contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (S_ISLNK(st.st_mode)) {
    entry.kind = 'l';
    entry.contents = tests::linkTarget(path).value_or("");
  } else {
    entry.kind = S_ISFIFO(st.st_mode)   ? 'p'
                 : S_ISSOCK(st.st_mode) ? 's'
                 : S_ISCHR(st.st_mode)  ? 'c'
                                        : 'b';
    entry.contents = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
  }
  walk[relative] = entry;
  if (entry.kind != 'd') return;
  DIR* folder = ::opendir(path.c_str());
  if (folder == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* item = ::readdir(folder)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(folder);
  for (const std::string& name : names)
    walkInto(root, relative.empty() ? name : relative + "/" + name, walk);
}

// Everything below root, never following a link.
inline Walk walk(const std::string& root) {
  Walk walk;
  walkInto(root, "", walk);
  return walk;
}

// The paths whose entries were added, removed or changed between two walks.
inline std::vector<std::string> changedPaths(const Walk& before, const Walk& after) {
  std::vector<std::string> changed;
  for (const auto& [path, entry] : before) {
    const auto found = after.find(path);
    if (found == after.end() || !(found->second == entry)) changed.push_back(path);
  }
  for (const auto& [path, entry] : after) {
    if (!before.contains(path)) changed.push_back(path);
  }
  return changed;
}

}  // namespace volume_walk
