// The file-system calls of the hand-off, answering as scripted and remembering the links made.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

class FakeFileSystem : public platform::FileSystem {
 public:
  explicit FakeFileSystem(Journal& journal) : journal_(journal) {}

  int unlink(const std::string& path) override {
    journal_.record("fs.unlink(" + path + ")");
    if (unlinkResult == 0) links.erase(path);
    return unlinkResult;
  }
  int symlink(const std::string& target, const std::string& linkPath) override {
    journal_.record("fs.symlink(" + target + ", " + linkPath + ")");
    if (symlinkResult == 0) links[linkPath] = target;
    return symlinkResult;
  }
  bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) override {
    journal_.record("fs.createDirectoryAtPath(" + path + ", " + text(withIntermediateDirectories) +
                    ")");
    return !failingFolders.contains(path);
  }

  int unlinkResult = 0;
  int symlinkResult = 0;
  std::set<std::string> failingFolders;
  std::map<std::string, std::string> links;  // link path -> target

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
