// A pane with every double connected, as the host would load it, and the few moves tests make.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "finder/installation_rules.h"
#include "pane/choice_pane.h"
#include "tests/pane/doubles/fake_bundle_reader.h"
#include "tests/pane/doubles/fake_catalog_info.h"
#include "tests/pane/doubles/fake_controls.h"
#include "tests/pane/doubles/fake_dialogs.h"
#include "tests/pane/doubles/fake_file_system.h"
#include "tests/pane/doubles/fake_host_section.h"
#include "tests/pane/doubles/fake_metadata_query.h"
#include "tests/pane/doubles/fake_notification_center.h"
#include "tests/pane/doubles/fake_pane_bundle.h"
#include "tests/pane/doubles/fake_system_log.h"
#include "tests/pane/doubles/journal.h"
#include "tests/support/target.h"

namespace pane_doubles {

namespace profile = tests::profile;

// The pane, with its fields open to the tests.
class InspectablePane : public ChoicePane {
 public:
  using ChoicePane::ChoicePane;
  using ChoicePane::mBundles;
  using ChoicePane::mDisplayList;
  using ChoicePane::mQuery;
  using ChoicePane::mVolume;
};

using finder::kPackageTypeAPPL;
// The bytes 46 4D 57 4B are the ASCII letters F, M, W and K, the first in the highest byte.
inline constexpr std::uint32_t kFMWK = 0x464D574B;

// An application bundle at path; by default a supported installation.
inline platform::BundleFacts application(const std::string& path,
                                         std::optional<std::string> version = profile::version(),
                                         std::uint32_t packageType = kPackageTypeAPPL,
                                         std::optional<std::string> identifier = profile::id()) {
  // The values follow the field order of BundleFacts, not that of the parameters. Passing
  // std::nullopt as version or identifier gives a bundle that lacks it.
  return {std::move(identifier), std::move(version), packageType, path};
}

// The pane bundle's texts; the messages hold the application's name.
inline std::map<std::string, std::string> paneTexts() {
  // %@ marks the place of the application's name. The expected alerts below repeat these sentences
  // with the name filled in, so the two must change together.
  return {
      {"PaneTitle", "Choose your copy of %@"},
      {"Browse", "Browse..."},
      {"Error", "Installation error"},
      {"Warning", "Installation warning"},
      {"ErrorNoAppSelected", "Choose a copy of %@ to continue."},
      {"ErrorLinkFailed", "The choice of %@ could not be recorded."},
      {"ErrorAppNotSelected", "The item chosen is not a supported copy of %@."},
      {"ErrorAppAlreadyExists", "This copy of %@ is listed already."},
  };
}

// The Error text as title and the ErrorNoAppSelected text as message.
inline const Alert kNoAppSelected{"Installation error",
                                  "Choose a copy of " + profile::name() + " to continue."};
inline const Alert kLinkFailed{"Installation error",
                               "The choice of " + profile::name() + " could not be recorded."};
inline const Alert kAppNotSelected{
    "Installation error", "The item chosen is not a supported copy of " + profile::name() + "."};
// Unlike the three alerts above, this one has the Warning text as its title.
inline const Alert kAppAlreadyExists{"Installation warning",
                                     "This copy of " + profile::name() + " is listed already."};

// Wires one pane to a full set of fakes that share a single journal, so the order of calls across
// them can be checked. A test scripts the reader, queries or panels, brings the pane in with enter
// or discover, makes the user's moves, and then looks at the dictionary, the alerts or the
// journal.
class PaneFixture {
 public:
  explicit PaneFixture(std::map<std::string, std::string> texts = paneTexts()) {
    // PaneServices is filled by position, so this list must keep the order of its fields.
    pane = std::make_unique<InspectablePane>(
        platform::PaneServices{section, center, queries, reader, alerts, openPanels, fileSystem,
                               catalog, log},
        std::make_unique<FakePaneBundle>(journal, std::move(texts)));
    pane->connectOutlet("uiCSInstallations", combo);
    pane->connectOutlet("uiBrowseBtn", button);
    pane->connectOutlet("mPathOfSelectedApp", cell);
    // The private folders that a forward exit hides, with Finder information of their own.
    catalog.items["/private"] = {};
    // These entries serve the root volume and one mounted at /Volumes/Data. For any other volume a
    // test must add its own, or getFSRef finds nothing there.
    catalog.items["/Volumes/Data/private"] = {};
  }

  void enter(std::optional<std::string> volume, std::int32_t direction = 0) {
    // Set before didEnterPane, so that the pane sees this volume if it asks while entering.
    section.state.volume = std::move(volume);
    pane->didEnterPane(direction);
  }
  void finishGathering() { queries.finishGathering(); }
  // A whole discovery pass on volume whose query finds these supported applications.
  void discover(const std::vector<std::string>& applications,
                std::optional<std::string> volume = "/") {
    // Bundles and results are in place before the pane enters and the finish is posted. A second
    // discover with the same path lists that bundle twice in its folder, because add appends,
    // while find starts afresh.
    for (const std::string& path : applications) reader.add(application(path));
    queries.find(applications);
    enter(std::move(volume));
    finishGathering();
  }
  void userChooses(long index) {
    // The selection changes before the action goes out, so a handler that asks the combo box gets
    // the new index.
    combo.userSelects(index);
    pane->sendAction("installationChanged:", combo);
  }
  void browse(PanelAnswer answer) {
    // Queued before the click, because openPanel takes its answer when the panel is made. An
    // unused earlier answer would be taken first.
    openPanels.answers.push_back(std::move(answer));
    pane->sendAction("browseBtnClick:", button);
  }
  // The user confirms choosing the item at path.
  void browseTo(const std::string& path) {
    browse({platform::OpenPanel::kModalResponseOK, {path}});
  }
  // Reads the map directly, so the check adds nothing to the journal. An empty optional means that
  // PPATH has not been set.
  std::optional<std::string> ppath() const {
    const auto found = section.dictionary.values.find("PPATH");
    if (found == section.dictionary.values.end()) return std::nullopt;
    return found->second;
  }

  // Declared first because the fakes below take a reference to it, and members are built in
  // declaration order. For the same reason center stands before queries.
  Journal journal;
  FakeInstallerSection section{journal};
  FakeNotificationCenter center{journal};
  FakeMetadataQueries queries{journal, center};
  FakeBundleReader reader{journal};
  FakeAlertPanel alerts{journal};
  FakeOpenPanels openPanels{journal};
  FakeFileSystem fileSystem{journal};
  FakeCatalogInfo catalog{journal};
  FakeSystemLog log{journal};
  FakeComboBox combo{journal};
  FakeButton button{journal};
  FakeTextFieldCell cell{journal};
  // Last, so that it goes before the services it refers to.
  std::unique_ptr<InspectablePane> pane;
};

}  // namespace pane_doubles
