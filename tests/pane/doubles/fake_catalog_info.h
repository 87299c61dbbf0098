// Finder information of items by path, able to fail at each step with a chosen code.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/catalog_info.h"
#include "tests/pane/doubles/fake_file_system.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

// Holds Finder information in a map from path to record and serves the usual chain of steps: path
// to URL, URL to reference, reference to information, read or written. A reference carries the
// item's path, which the later steps use to find the record again. Each step is journaled before
// it can fail. failAt picks the step that fails: making a URL or a reference then gives an empty
// optional, and reading or writing gives errorCode.
class FakeCatalogInfo : public platform::CatalogInfo {
 public:
  enum class Step { none, createURL, getFSRef, getCatalogInfo, setCatalogInfo };

  explicit FakeCatalogInfo(Journal& journal) : journal_(journal) {}

  std::optional<platform::URL> createWithFileSystemPath(const std::string& path,
                                                        bool isDirectory) override {
    journal_.record("catalog.createWithFileSystemPath(" + path + ", " + text(isDirectory) + ")");
    if (failAt == Step::createURL) return std::nullopt;
    return platform::URL(path);
  }
  // A path absent from items gives the same result as a failure scripted at this step.
  std::optional<platform::FSRef> getFSRef(const platform::URL& url) override {
    journal_.record("catalog.getFSRef(" + url.path() + ")");
    if (failAt == Step::getFSRef || !items.contains(url.path())) return std::nullopt;
    return platform::FSRef{url.path()};
  }
  // A folder the fake file system opened is the item at its path.
  std::optional<platform::FSRef> getFSRef(const platform::URL& url,
                                          const platform::OpenFolder& folder) override {
    // The cast throws std::bad_cast for a folder that is not a FakeFolder. The lookup goes by the
    // opened folder's path; the URL reaches only the journal.
    const std::string& path = dynamic_cast<const FakeFolder&>(folder).path;
    journal_.record("catalog.getFSRef(" + url.path() + ", opened " + path + ")");
    if (failAt == Step::getFSRef || !items.contains(path)) return std::nullopt;
    return platform::FSRef{path, &folder};
  }
  platform::OSErr getCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 platform::FSCatalogInfo& info) override {
    journal_.record("catalog.getCatalogInfo(" + ref.path + ", " + std::to_string(whichInfo) + ")");
    if (failAt == Step::getCatalogInfo) return errorCode;
    // at throws std::out_of_range when the path has no item. The whole record is copied, whatever
    // whichInfo asks for.
    info = items.at(ref.path);
    return 0;
  }
  platform::OSErr setCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 const platform::FSCatalogInfo& info) override {
    journal_.record("catalog.setCatalogInfo(" + ref.path + ", " + std::to_string(whichInfo) + ")");
    if (failAt == Step::setCatalogInfo) return errorCode;
    items[ref.path] = info;
    return 0;
  }

  // The flags word of an item, bytes 8 and 9 of its Finder information, big-endian.
  std::uint16_t flags(const std::string& path) const {
    const platform::FSCatalogInfo& info = items.at(path);
    // Bytes 0x40 and 0x01 give 0x4001.
    return static_cast<std::uint16_t>(info.finderInfo[8] << 8 | info.finderInfo[9]);
  }
  void setFlags(const std::string& path, std::uint16_t flags) {
    // Creates the item if it is absent, and leaves its other bytes alone.
    platform::FSCatalogInfo& info = items[path];
    info.finderInfo[8] = static_cast<std::uint8_t>(flags >> 8);
    info.finderInfo[9] = static_cast<std::uint8_t>(flags & 0xFF);
  }

  Step failAt = Step::none;
  platform::OSErr errorCode = -43;
  std::map<std::string, platform::FSCatalogInfo> items;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
