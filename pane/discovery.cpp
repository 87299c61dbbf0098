// Entering the pane and the discovery pass that lists the installations of the target volume.
#include "finder/applications_scan.h"
#include "finder/display_name.h"
#include "finder/hand_off_location.h"
#include "finder/installation_list.h"
#include "finder/installation_rules.h"
#include "finder/profile.h"
#include "finder/same_folder.h"
#include "pane/choice_pane.h"

std::string ChoicePane::volumePrefix() const {
  return finder::volumePrefix(section().installerState().targetVolumePath());
}

void ChoicePane::didEnterPane(std::int32_t /*direction*/) {
  const std::string volume = volumePrefix();
  // The volume kept must be the folder chosen: one that differs in case alone is another volume
  // where the file system tells case apart.
  if (uiCSInstallations->numberOfItems() > 0 && mVolume &&
      finder::namesOneFolder(finder::volumeFolderPath(*mVolume), finder::volumeFolderPath(volume),
                             platform().fileSystem)) {
    return;
  }
  mVolume = volume;
  mChoiceMade = false;
  uiCSInstallations->removeAllItems();
  uiCSInstallations->setStringValue("");
  if (mBundles) mBundles->clear();
  mPathOfSelectedApp->setTitle("");
  setupAndStartQuery();
}

void ChoicePane::setupAndStartQuery() {
  if (!mQuery) {
    mQuery = createQuery();
    // The query lives as long as the pane, so registering where it is made registers once. It is
    // registered as the sender, never a null object, which would take every query's finish.
    if (mQuery) {
      platform().notificationCenter.addObserver(
          static_cast<const platform::InstallerPane*>(this),
          [this](const platform::Notification& notification) { discoveredFiles(notification); },
          std::string(platform::NSMetadataQueryDidFinishGatheringNotification), mQuery.get());
    }
  }
  if (mQuery) mQuery->startQuery();
}

std::unique_ptr<platform::MetadataQuery> ChoicePane::createQuery() {
  std::unique_ptr<platform::MetadataQuery> query = platform().metadataQueries.newQuery();
  if (!query) return nullptr;
  const std::optional<platform::Predicate> predicate =
      platform::predicateWithFormat("kMDItemCFBundleIdentifier == %@", cCSAppId);
  // A query without its predicate would search for nothing in particular.
  if (!predicate) return nullptr;
  query->setPredicate(*predicate);
  return query;
}

void ChoicePane::discoveredFiles(const platform::Notification& /*notification*/) {
  if (!mQuery) return;
  mQuery->disableUpdates();
  listPass(collectPass(mQuery->results()));
  // Updates stay disabled: the pass reads the results once, and what changes on disk after the
  // gathering does not reach the list.
  mQuery->stopQuery();
}

// The installations of one pass, named among themselves: the query's results that qualify or, when
// the query returned nothing at all, the target volume's Applications folder.
finder::InstallationList ChoicePane::collectPass(
    const std::vector<platform::MetadataItem>& results) const {
  finder::InstallationList pass;
  if (results.empty()) {
    pass.folders =
        finder::getBundles(platform().bundleReader, mVolume.value_or("") + "/Applications",
                           pass.names, cRecursiveDirDepth);
    return pass;
  }
  finder::DisplayNameFold names;
  for (const platform::MetadataItem& result : results) {
    const std::optional<std::string> path = result.valueForAttribute(platform::kMDItemPath);
    if (!path) continue;
    const std::optional<platform::BundleFacts> bundle =
        platform().bundleReader.bundleWithPath(*path);
    if (!bundle) continue;
    // The predicate has fixed the identifier. The folder is the reader's, as browsing and the scan
    // take it: a ".." in the result's path names what the system resolves it to.
    const platform::BundleFacts facts{.identifier = std::nullopt,
                                      .version = bundle->version,
                                      .packageType = bundle->packageType,
                                      .bundlePath = bundle->bundlePath};
    if (!finder::queryResultTest(facts, finder::builtInPane().app)) continue;
    pass.names.push_back(names.appendNext());
    pass.folders.push_back(platform::installationFolder(bundle->bundlePath));
  }
  return pass;
}

void ChoicePane::listPass(finder::InstallationList pass) {
  // The reset emptied the combo box: whatever it holds now the user added by browsing while this
  // pass gathered, in step with mBundles. Those entries stay in front, as they are.
  finder::InstallationList listed;
  if (uiCSInstallations->numberOfItems() > 0) {
    listed = {uiCSInstallations->objectValues(), mBundles.value_or(std::vector<std::string>{})};
  }
  mDisplayList = std::move(pass.names);
  // A pass that lists nothing changes nothing, browsed entries included.
  if (pass.folders.empty()) {
    mBundles = std::move(listed.folders);
    return;
  }
  finder::InstallationList added =
      finder::unlistedEntries(listed, pass.folders, platform().fileSystem);
  mBundles = std::move(listed.folders);
  mBundles->insert(mBundles->end(), added.folders.begin(), added.folders.end());
  uiCSInstallations->addItemsWithObjectValues(added.names);
  // After a choice a finish only adds entries: selecting entry 0 would throw the choice away and
  // leave "PPATH" and the link apart.
  if (mChoiceMade) return;
  if (uiCSInstallations->numberOfItems() <= 0) {
    uiCSInstallations->setToolTip(std::nullopt);
    mPathOfSelectedApp->setTitle("");
    return;
  }
  uiCSInstallations->selectItemAtIndex(0);
  if (const std::optional<std::string> folder = selectedInstallationFolder()) {
    uiCSInstallations->setToolTip(*folder);
    section().sharedDictionary().setValueForKey(*folder, "PPATH");
    mPathOfSelectedApp->setTitle(*folder);
  }
}
