// The base class of installer panes, and the services a host hands a pane when it creates it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/alert_panel.h"
#include "platform/bundle_reader.h"
#include "platform/catalog_info.h"
#include "platform/controls.h"
#include "platform/file_system.h"
#include "platform/installer_section.h"
#include "platform/metadata_query.h"
#include "platform/notification_center.h"
#include "platform/open_panel.h"
#include "platform/pane_bundle.h"
#include "platform/system_log.h"

namespace platform {

// Everything of the host and the platform a pane may reach. The host owns each service and keeps it
// alive for as long as the pane.
struct PaneServices {
  InstallerSection& section;
  NotificationCenter& notificationCenter;
  MetadataQueries& metadataQueries;
  BundleReader& bundleReader;
  AlertPanel& alertPanel;
  OpenPanels& openPanels;
  FileSystem& fileSystem;
  CatalogInfo& catalogInfo;
  SystemLog& systemLog;
};

// The host calls a pane on its user-interface thread only, one call at a time.
class InstallerPane {
 public:
  // bundle is the pane bundle that holds the pane's class, with its resources.
  InstallerPane(const PaneServices& services, std::unique_ptr<const PaneBundle> bundle)
      : services_(services), bundle_(std::move(bundle)) {}
  // Ends the pane's notification registrations, so that none outlives it.
  virtual ~InstallerPane() { services_.notificationCenter.removeObserver(this); }
  InstallerPane(const InstallerPane&) = delete;
  InstallerPane& operator=(const InstallerPane&) = delete;

  virtual std::string title() = 0;
  virtual void didEnterPane(std::int32_t direction) = 0;
  // True lets the host leave the pane. Direction 0 is forward.
  virtual bool shouldExitPane(std::int32_t direction) = 0;
  virtual std::string className() const = 0;

  // The view description connects the controls and the actions by name, as the platform's view
  // files do. Each gives false for a name the pane does not have.
  virtual bool connectOutlet(std::string_view /*outlet*/, ComboBox& /*control*/) { return false; }
  virtual bool connectOutlet(std::string_view /*outlet*/, Button& /*control*/) { return false; }
  virtual bool connectOutlet(std::string_view /*outlet*/, TextFieldCell& /*control*/) {
    return false;
  }
  virtual bool sendAction(std::string_view /*action*/, Control& /*sender*/) { return false; }

  // The text the pane shows for a localization key, as the pane itself looks it up; none for a pane
  // without a string table.
  virtual std::optional<std::string> localizedText(const std::string& /*key*/) const {
    return std::nullopt;
  }

  // Reads a list the pane keeps, by its field's name, for a host that shows or checks the pane's
  // state without being built against the pane's class. None for a name the pane does not have or
  // a list it has not made yet.
  virtual std::optional<std::vector<std::string>> listValueForKey(std::string_view /*key*/) const {
    return std::nullopt;
  }

 protected:
  InstallerSection& section() const { return services_.section; }
  const PaneServices& platform() const { return services_; }
  const PaneBundle& bundleForClass() const { return *bundle_; }

 private:
  PaneServices services_;
  std::unique_ptr<const PaneBundle> bundle_;
};

}  // namespace platform
