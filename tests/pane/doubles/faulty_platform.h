// The file-system and Finder-information calls of the hand-off, passed on to real implementations
// except the one call chosen to fail, which fails as that call reports failure, without reaching
// the disk.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/catalog_info.h"
#include "platform/file_system.h"

namespace pane_doubles {

// Names the hand-off calls that can be made to fail, for two wrappers around a real file system
// and a real catalog. The wrappers share this list but not the setting: each has its own failing
// field and ignores values that belong to the other, so a test must set the field on the wrapper
// that receives the call. Other calls go straight to the wrapped object, which is held by
// reference and must outlive its wrapper.
enum class HandOffCall {
  none,
  openVolume,
  findOldLink,
  openPrivateFolder,
  openTemporaryFolder,
  createURL,
  getFSRef,
  getCatalogInfo,
  setCatalogInfo,
  replaceLink,
};

class FaultyFileSystem : public platform::FileSystem {
 public:
  explicit FaultyFileSystem(platform::FileSystem& real) : real_(real) {}

  std::unique_ptr<platform::OpenFolder> openFolder(const std::string& path) override {
    // Applies to any path given to openFolder, with null as the sign of failure.
    return failing == HandOffCall::openVolume ? nullptr : real_.openFolder(path);
  }
  std::optional<platform::FolderIdentity> folderIdentity(const std::string& path) override {
    // No value of HandOffCall stands for this call, so it always passes through.
    return real_.folderIdentity(path);
  }
  std::unique_ptr<platform::OpenFolder> openFolderIn(platform::OpenFolder& parent,
                                                     const std::string& name,
                                                     std::uint32_t mode) override {
    // Both nested folders are opened through this method, so the name tells them apart: "tmp" is
    // the temporary folder and any other name counts as the private one. With openPrivateFolder
    // chosen, a call for "tmp" still reaches the real file system.
    const HandOffCall call =
        name == "tmp" ? HandOffCall::openTemporaryFolder : HandOffCall::openPrivateFolder;
    return failing == call ? nullptr : real_.openFolderIn(parent, name, mode);
  }
  // Failing, it finds no link where one is.
  bool holdsNonFolder(platform::OpenFolder& folder, std::string_view relativePath) override {
    return failing != HandOffCall::findOldLink && real_.holdsNonFolder(folder, relativePath);
  }
  std::optional<platform::LinkFault> replaceWithLink(platform::OpenFolder& folder,
                                                     const std::string& target,
                                                     const std::string& name) override {
    // Returns before the real call, so a link already at that name stays in place.
    if (failing == HandOffCall::replaceLink) return platform::LinkFault::kLinkNotMade;
    return real_.replaceWithLink(folder, target, name);
  }
  std::uint32_t runningUser() const override { return real_.runningUser(); }

  // Stays in force until a test changes it, so repeated calls fail too, not just the first.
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
    // Both overloads obey the same value, so the failure occurs with or without an opened folder.
    if (failing == HandOffCall::getFSRef) return std::nullopt;
    return real_.getFSRef(url);
  }
  std::optional<platform::FSRef> getFSRef(const platform::URL& url,
                                          const platform::OpenFolder& folder) override {
    if (failing == HandOffCall::getFSRef) return std::nullopt;
    return real_.getFSRef(url, folder);
  }
  platform::OSErr getCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 platform::FSCatalogInfo& info) override {
    // info keeps whatever the caller had in it.
    if (failing == HandOffCall::getCatalogInfo) return errorCode;
    return real_.getCatalogInfo(ref, whichInfo, info);
  }
  platform::OSErr setCatalogInfo(const platform::FSRef& ref, std::uint32_t whichInfo,
                                 const platform::FSCatalogInfo& info) override {
    // The earlier steps still pass through, so the information is really read but not written
    // back.
    if (failing == HandOffCall::setCatalogInfo) return errorCode;
    return real_.setCatalogInfo(ref, whichInfo, info);
  }

  HandOffCall failing = HandOffCall::none;
  // Shared by the failing read and the failing write. A test may choose another code, but not 0,
  // which means success.
  platform::OSErr errorCode = -36;

 private:
  platform::CatalogInfo& real_;
};

}  // namespace pane_doubles
