/*
 * Builds the surroundings a pane runs in, loads the pane from its bundle and then passes actions,
 * queries and run loop turns between it and its driver. PaneHost::open is the way in: it loads the
 * plugin, constructs the host and connects the three outlets before handing the host out. After
 * that the driver sends actions and calls serveRunLoopWhile or runPending, which let work from
 * other threads run on the calling thread. Lifetimes are nested: plugin, section, services, pane,
 * taken down in reverse.
 */
#include "host/session/pane_host.h"

#include <poll.h>

#include "finder/hand_off_location.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/watched_metadata_queries.h"
#include "platform/linux/disk_bundle_reader.h"
#include "platform/linux/event_run_loop.h"
#include "platform/linux/file_tree_metadata_search.h"
#include "platform/linux/local_notification_center.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/posix_hand_off_link_reader.h"
#include "platform/linux/remembered_bundle_facts.h"
#include "platform/linux/stderr_system_log.h"
#include "platform/linux/xattr_catalog_info.h"

namespace host {
namespace {

// The lines go where the run chose, and are kept for the automation interface's answers.
platform::StderrSystemLog::Options collectingLog(std::ostream* stream) {
  platform::StderrSystemLog::Options options;
  options.stream = stream;
  options.collectLines = true;
  return options;
}

}  // namespace

// The members are built in the order they are declared, and later ones are given earlier ones: the
// search takes the reader, the run loop and its center, the watched search wraps the search, and
// paneServices gathers them last. Moving a declaration can hand out an object that is not
// constructed yet.
struct PaneHost::Services {
  Services(const SessionOptions& options, HostSection& section, const PaneView& view)
      : search(options.searchRoots, bundleReader, runLoop, searchCenter),
        watchedSearch(search, searchCenter, paneCenter),
        fileSystem(&section.installerState()),
        systemLog(collectingLog(options.log)),
        paneServices{section,         paneCenter, watchedSearch, bundleReader, view.alertPanel,
                     view.openPanels, fileSystem, catalogInfo,   systemLog} {}

  platform::EventRunLoop runLoop;
  platform::LocalNotificationCenter paneCenter;
  // The search posts on a center of its own, so that the pane sees its finish come from the query
  // the pane holds.
  platform::LocalNotificationCenter searchCenter;
  // The search reads every candidate bundle; the pane then reads each of its results again.
  platform::RememberedBundleFacts bundlesRead;
  platform::DiskBundleReader bundleReader{&bundlesRead};
  platform::FileTreeMetadataQueries search;
  WatchedMetadataQueries watchedSearch;
  platform::PosixFileSystem fileSystem;
  platform::XattrCatalogInfo catalogInfo;
  platform::StderrSystemLog systemLog;
  platform::PosixHandOffLinkReader handOffLinkReader{bundleReader};
  platform::PaneServices paneServices;
};

PaneHost::Opened PaneHost::open(const SessionOptions& options, const PaneView& view) {
  PanePluginLoad load = loadPanePlugin(options.bundlePath, options.paneClass);
  if (!load.plugin) return {nullptr, load.error};
  // From here on the host owns the plugin, so each early return below destroys the pane, the
  // services and the plugin in the right order.
  std::unique_ptr<PaneHost> host(new PaneHost(std::move(load.plugin), options, view));
  const auto broken = [&](const char* why) {
    return fill(tr("pane bundle %s: %s"), {jsonText(options.bundlePath), why});
  };
  if (!host->pane_) return {nullptr, broken(tr("its library made no pane of its principal class"))};
  platform::InstallerPane& pane = *host->pane_;
  // The checks stop at the first outlet the pane refuses, and the caller gets the error without a
  // host.
  if (!pane.connectOutlet(outletName(PaneOutlet::kInstallations), view.comboBox) ||
      !pane.connectOutlet(outletName(PaneOutlet::kBrowseButton), view.browseButton) ||
      !pane.connectOutlet(outletName(PaneOutlet::kSelectedFolder), view.pathCell)) {
    return {nullptr, broken(tr("its pane lacks an outlet of its view"))};
  }
  return {std::move(host), {}};
}

// The initializers rely on the declaration order in the class: the services take section_, and the
// pane is created by plugin_ from the finished services.
PaneHost::PaneHost(std::unique_ptr<PanePlugin> plugin, const SessionOptions& options,
                   const PaneView& view)
    : plugin_(std::move(plugin)),
      section_(options.target),
      view_(view),
      services_(std::make_unique<Services>(options, section_, view)),
      pane_(plugin_->createPane(services_->paneServices)) {}

// The pane goes while the services it was given still exist; plugin_, which holds the pane's code,
// is released after this body.
PaneHost::~PaneHost() {
  pane_.reset();
  services_.reset();
}

// The control is passed along as the sender, so the pane sees the same call as from a real click
// or choice.
void PaneHost::send(PaneAction action) {
  switch (action) {
    case PaneAction::kInstallationChanged:
      pane_->sendAction(actionName(action), view_.comboBox);
      return;
    case PaneAction::kBrowseClicked:
      pane_->sendAction(actionName(action), view_.browseButton);
      return;
  }
}

void PaneHost::serveRunLoopWhile(const std::function<bool()>& waiting, int tickMilliseconds,
                                 const std::function<void()>& eachTick) {
  // A signal ends the wait at once.
  while (waiting() && interruption() == 0) {
    if (eachTick) eachTick();
    // Either descriptor ends the wait early. A signal that comes after the loop's check still
    // leaves its descriptor readable, so poll returns at once; poll ignores a descriptor of -1.
    pollfd ready[2] = {{wakeDescriptor(), POLLIN, 0}, {interruptionDescriptor(), POLLIN, 0}};
    ::poll(ready, 2, tickMilliseconds);
    // Runs after a timeout or an interrupted poll as well, so poll's result is not needed;
    // waiting() is then asked again, as this work may have changed its answer.
    runPending();
  }
}

void PaneHost::runPending() { services_->runLoop.runOnce(); }

int PaneHost::wakeDescriptor() const { return services_->runLoop.wakeFd(); }

bool PaneHost::gathering() const { return services_->watchedSearch.gathering(); }

std::uint64_t PaneHost::foldersSearched() const { return services_->search.foldersRead(); }

int PaneHost::queryStarts() const { return services_->watchedSearch.queryStarts(); }

std::vector<std::string> PaneHost::installationFolders() const {
  return pane_->listValueForKey("mBundles").value_or(std::vector<std::string>());
}

const platform::HandOffLinkReader& PaneHost::handOffLinkReader() const {
  return services_->handOffLinkReader;
}

std::vector<std::string> PaneHost::takeLogLines() { return services_->systemLog.takeLines(); }

}  // namespace host
