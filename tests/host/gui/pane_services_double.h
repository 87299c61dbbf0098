// Services for a pane under test that does not reach the platform: each does nothing, or as little
// as its contract allows.
#pragma once

#include <algorithm>
#include <vector>

#include "host/session/host_section.h"
#include "platform/installer_pane.h"

namespace host::gui::testing {

// Calls handlers on the posting thread; a handler may post again.
class PlainNotificationCenter : public platform::NotificationCenter {
 public:
  // Registrations are kept in the order they are made and are not checked for duplicates, so an
  // observer added twice for the same name and object is called twice for one post.
  void addObserver(const void* observer, Handler handler, const std::string& name,
                   const void* object) override {
    entries_.push_back({observer, std::move(handler), name, object});
  }
  void removeObserver(const void* observer) override {
    // One call drops all entries of the observer, whatever name or object they were added with; an
    // observer that was never added changes nothing.
    std::erase_if(entries_, [observer](const Entry& entry) { return entry.observer == observer; });
  }
  void postNotification(const platform::Notification& notification) override {
    // The loop walks a copy, since a handler may add or remove observers and so reallocate or
    // shift entries_. An observer removed by an earlier handler of the same post is therefore
    // still called, and one added meanwhile waits for the next post.
    const std::vector<Entry> entries = entries_;
    for (const Entry& entry : entries) {
      // The name must match exactly. An entry with a null object takes the name from each sender,
      // the others only from the very object they were added with, compared by address.
      if (entry.name == notification.name &&
          (entry.object == nullptr || entry.object == notification.object)) {
        entry.handler(notification);
      }
    }
  }

 private:
  struct Entry {
    const void* observer;
    Handler handler;
    std::string name;
    const void* object;
  };
  std::vector<Entry> entries_;
};

struct NoQueries : platform::MetadataQueries {
  std::unique_ptr<platform::MetadataQuery> newQuery() override { return nullptr; }
};
struct NoBundles : platform::BundleReader {
  std::optional<platform::BundleFacts> bundleWithPath(const std::string&) const override {
    return std::nullopt;
  }
  std::vector<platform::BundleFacts> bundlesFromDirectory(const std::string&) const override {
    return {};
  }
};
struct NoAlerts : platform::AlertPanel {
  int runAlertPanel(const std::string&, const std::string&, const std::optional<std::string>&,
                    const std::optional<std::string>&, const std::optional<std::string>&) override {
    // Answers at once, so a pane that raises an alert does not block the test.
    return 1;
  }
};
struct NoOpenPanels : platform::OpenPanels {
  std::unique_ptr<platform::OpenPanel> openPanel() override { return nullptr; }
};
struct NoFileSystem : platform::FileSystem {
  std::unique_ptr<platform::OpenFolder> openFolder(const std::string&) override { return nullptr; }
  std::unique_ptr<platform::OpenFolder> openFolderIn(platform::OpenFolder&, const std::string&,
                                                     std::uint32_t) override {
    return nullptr;
  }
  bool holdsNonFolder(platform::OpenFolder&, std::string_view) override { return false; }
  int replaceWithLink(platform::OpenFolder&, const std::string&, const std::string&) override {
    return -1;
  }
  std::uint32_t runningUser() const override { return 0; }
};
struct NoCatalogInfo : platform::CatalogInfo {
  std::optional<platform::URL> createWithFileSystemPath(const std::string&, bool) override {
    return std::nullopt;
  }
  std::optional<platform::FSRef> getFSRef(const platform::URL&) override { return std::nullopt; }
  std::optional<platform::FSRef> getFSRef(const platform::URL&,
                                          const platform::OpenFolder&) override {
    return std::nullopt;
  }
  // Both catalog calls give -1 and leave the info passed in as it was, so a caller finds there
  // only what it had put in itself.
  platform::OSErr getCatalogInfo(const platform::FSRef&, std::uint32_t,
                                 platform::FSCatalogInfo&) override {
    return -1;
  }
  platform::OSErr setCatalogInfo(const platform::FSRef&, std::uint32_t,
                                 const platform::FSCatalogInfo&) override {
    return -1;
  }
};
struct NoLog : platform::SystemLog {
  void log(const std::string&) override {}
};

struct IdleServices {
  HostSection section{std::nullopt};
  PlainNotificationCenter notificationCenter;
  NoQueries queries;
  NoBundles bundles;
  NoAlerts alerts;
  NoOpenPanels openPanels;
  NoFileSystem fileSystem;
  NoCatalogInfo catalogInfo;
  NoLog log;

  // The members are filled by position, so this list has to keep the order in which PaneServices
  // declares them. The pane works with the objects held here, so keep the IdleServices alive
  // longer than the pane.
  platform::PaneServices services() {
    return {section,    notificationCenter, queries,     bundles, alerts,
            openPanels, fileSystem,         catalogInfo, log};
  }
};

struct EmptyBundle : platform::PaneBundle {
  std::string localizedStringForKey(const std::string& key, const std::optional<std::string>&,
                                    const std::optional<std::string>&) const override {
    // The key stands in for the text, so a test can tell from a shown text which key was asked
    // for.
    return key;
  }
};

}  // namespace host::gui::testing
