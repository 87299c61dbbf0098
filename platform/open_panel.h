// The file-open panel.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A chosen item's location.
class URL {
 public:
  explicit URL(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class OpenPanel {
 public:
  // What runModal gives when the user confirmed a choice.
  static constexpr int kModalResponseOK = 1;

  virtual ~OpenPanel() = default;
  virtual void setCanChooseFiles(bool canChoose) = 0;
  virtual void setAllowsMultipleSelection(bool allows) = 0;
  virtual void setCanChooseDirectories(bool canChoose) = 0;
  // Modal; an application bundle is chosen as one item, like a file.
  virtual int runModal() = 0;
  virtual std::vector<URL> URLs() const = 0;
};

class OpenPanels {
 public:
  virtual ~OpenPanels() = default;
  // A panel set up anew.
  virtual std::unique_ptr<OpenPanel> openPanel() = 0;
};

}  // namespace platform
