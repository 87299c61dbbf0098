// Entering the pane and the discovery pass that lists the installations of the target volume.
#include <cstddef>

#include "finder/applications_scan.h"
#include "finder/display_name.h"
#include "finder/hand_off_location.h"
#include "finder/installation_rules.h"
#include "finder/profile.h"
#include "pane/in_design_cc2014.h"
#include "platform/text.h"

namespace {

bool listsFolder(const std::vector<std::string>& folders, const std::string& folder) {
  for (const std::string& listed : folders) {
    if (platform::equalsIgnoringCase(listed, folder)) return true;
  }
  return false;
}

}  // namespace

std::string InDesignCC2014::volumePrefix() const {
  return finder::volumePrefix(section().installerState().targetVolumePath());
}

void InDesignCC2014::didEnterPane(std::int32_t /*direction*/) {
  const std::string volume = volumePrefix();
  if (uiCSInstallations->numberOfItems() > 0 && mVolume &&
      platform::equalsIgnoringCase(*mVolume, volume)) {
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

void InDesignCC2014::setupAndStartQuery() {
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

std::unique_ptr<platform::MetadataQuery> InDesignCC2014::createQuery() {
  std::unique_ptr<platform::MetadataQuery> query = platform().metadataQueries.newQuery();
  if (!query) return nullptr;
  const std::optional<platform::Predicate> predicate =
      platform::predicateWithFormat("kMDItemCFBundleIdentifier == %@", cCSAppId);
  // A query without its predicate would search for nothing in particular.
  if (!predicate) return nullptr;
  query->setPredicate(*predicate);
  return query;
}

void InDesignCC2014::discoveredFiles(const platform::Notification& /*notification*/) {
  if (!mQuery) return;
  mQuery->disableUpdates();
  const std::vector<platform::MetadataItem> results = mQuery->results();

  // The reset emptied the combo box: whatever it holds now the user added by browsing while this
  // pass gathered, in step with mBundles.
  const bool holdsBrowsedEntries = uiCSInstallations->numberOfItems() > 0;
  const std::vector<std::string> browsedFolders =
      holdsBrowsedEntries ? mBundles.value_or(std::vector<std::string>{})
                          : std::vector<std::string>{};

  mBundles.emplace();
  mDisplayList.emplace();
  if (results.empty()) {
    mBundles = finder::getBundles(platform().bundleReader, mVolume.value_or("") + "/Applications",
                                  *mDisplayList, cRecursiveDirDepth);
  }
  finder::DisplayNameFold names(*mDisplayList);
  for (const platform::MetadataItem& result : results) {
    const std::optional<std::string> path = result.valueForAttribute(platform::kMDItemPath);
    if (!path) continue;
    const std::optional<platform::BundleFacts> bundle =
        platform().bundleReader.bundleWithPath(*path);
    if (!bundle) continue;
    // The predicate has fixed the identifier; the result's own path is the bundle's.
    const platform::BundleFacts facts{.identifier = std::nullopt,
                                      .version = bundle->version,
                                      .packageType = bundle->packageType,
                                      .bundlePath = *path};
    if (!finder::queryResultTest(facts)) continue;
    mDisplayList->push_back(names.appendNext());
    mBundles->push_back(platform::installationFolder(*path));
  }

  // A pass that lists nothing changes nothing, browsed entries included.
  if (mBundles->empty()) {
    if (holdsBrowsedEntries) mBundles = browsedFolders;
    mQuery->stopQuery();
    return;
  }
  const std::vector<std::string> newItems =
      holdsBrowsedEntries ? mergeIntoBrowsedEntries(browsedFolders) : *mDisplayList;
  uiCSInstallations->addItemsWithObjectValues(newItems);
  // After a choice (see mChoiceMade) a finish only adds entries: selecting entry 0 would throw the
  // choice away and leave "PPATH" and the link apart.
  if (mChoiceMade) {
    mQuery->stopQuery();
    return;
  }
  if (uiCSInstallations->numberOfItems() > 0) {
    uiCSInstallations->selectItemAtIndex(0);
    if (const std::optional<std::string> folder = selectedInstallationFolder()) {
      uiCSInstallations->setToolTip(*folder);
      section().sharedDictionary().setValueForKey(*folder, "PPATH");
      mPathOfSelectedApp->setTitle(*folder);
    }
  } else {
    uiCSInstallations->setToolTip(std::nullopt);
    mPathOfSelectedApp->setTitle("");
  }
  mQuery->stopQuery();
}

// A browse while the pass gathered has put entries in the combo box that this pass knows nothing
// of. They stay in front, as they are; the pass's entries follow, except those whose folder the
// user has already added (ignoring case). Each appended entry is named over the combo box's items
// so far, so all names stay unique. Replaces mBundles with the browsed folders followed by the
// appended ones, so item i still belongs to folder i; mDisplayList keeps the pass's own names.
// Gives the names to append to the combo box.
std::vector<std::string> InDesignCC2014::mergeIntoBrowsedEntries(
    const std::vector<std::string>& browsedFolders) {
  std::vector<std::string> names = uiCSInstallations->objectValues();
  const std::size_t browsedCount = names.size();
  finder::DisplayNameFold fold(names);
  std::vector<std::string> folders = browsedFolders;
  for (const std::string& folder : *mBundles) {
    if (listsFolder(browsedFolders, folder)) continue;
    names.push_back(fold.appendNext());
    folders.push_back(folder);
  }
  mBundles = std::move(folders);
  return {names.begin() + static_cast<std::ptrdiff_t>(browsedCount), names.end()};
}
