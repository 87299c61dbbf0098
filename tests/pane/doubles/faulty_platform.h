// The file-system and Finder-information calls of the hand-off, passed on to real implementations
// except the one call chosen to fail, which fails as that call reports failure, without reaching
// the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/catalog_info.h"
#include "platform/file_system.h"

namespace pane_doubles {

enum class HandOffCall {
  none,
  unlink,
  createPrivateFolder,
  createURL,
  getFSRef,
  getCatalogInfo,
  setCatalogInfo,
  createTemporaryFolder,
  symlink,
};

class FaultyFileSystem : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& real) : real_(real) {}

  int unlink(const std::string& path) override {
    return failing == HandOffCall::unlink ? -1 : real_.unlink(path);
  }
  int symlink(const std::string& target, const std::string& linkPath) override {
    return failing == HandOffCall::symlink ? -1 : real_.symlink(target, linkPath);
  }
  // The private folder's path ends in "/private", the temporary folder's in "/private/tmp".
  bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) override {
    const HandOffCall call = path.ends_with("/tmp") ? HandOffCall::createTemporaryFolder
                                                    : HandOffCall::createPrivateFolder;
    return failing != call && real_.createDirectoryAtPath(path, withIntermediateDirectories);
  }

  HandOffCall failing = HandOffCall::none;

 private:
  platform::FileSystem& real_;
};

class FaultyCatalogInfo : public platform::CatalogInfo {
 public:
  explicit FaultyCatalogInfo(platform::CatalogInfo& real) : real_(real) {}

  std::optional<platform::URL> createWithFileSystemPath(const std::string& path,
                                                        bool isDirectory) override {
    if (failing == HandOffCall::createURL) return std::nullopt;
    return real_.createWithFileSystemPath(path, isDirectory);
  }
  std::optional<platform::FSRef> getFSRef(const platform::URL& url) override {
    if (failing == HandOffCall::getFSRef) return std::nullopt;
    return real_.getFSRef(url);
  }
  platform::OSErr getCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 platform::FSCatalogInfo& info) override {
    if (failing == HandOffCall::getCatalogInfo) return errorCode;
    return real_.getCatalogInfo(ref, whichInfo, info);
  }
  platform::OSErr setCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 const platform::FSCatalogInfo& info) override {
    if (failing == HandOffCall::setCatalogInfo) return errorCode;
    return real_.setCatalogInfo(ref, whichInfo, info);
  }

  HandOffCall failing = HandOffCall::none;
  platform::OSErr errorCode = -36;

 private:
  platform::CatalogInfo& real_;
};

}  // namespace pane_doubles
