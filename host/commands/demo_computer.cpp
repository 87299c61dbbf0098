#include "host/commands/demo_computer.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "finder/profile.h"
#include "finder/profile_names.h"
#include "host/session/messages.h"
#include "platform/file_system.h"
#include "platform/linux/folder_tree.h"
#include "platform/path.h"

namespace host {
namespace {

enum class PlistForm { kXml, kBinary };

struct AppSpec {
  std::string identifier;
  std::string version;
  PlistForm form;
  bool icon = false;  // an icon of its own in Contents/Resources, named by CFBundleIconFile
};

// A small picture in the plain PPM format, which any image reader takes: an orange tile with a
// white band, so that a window can show that the bundle names an icon of its own.
std::string demoIcon() {
  constexpr int kSize = 32;
  std::string image = "P6\n" + std::to_string(kSize) + " " + std::to_string(kSize) + "\n255\n";
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool band = y > kSize / 3 && y < 2 * kSize / 3 && x > 4 && x < kSize - 5;
      image += band ? "\xFF\xFF\xFF" : "\xE0\x6C\x1E";
    }
  }
  return image;
}

struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};

// A bundle's name, as its folder is called without ".app".
std::string bundleName(std::string_view bundle) {
  std::string_view name = platform::lastComponent(bundle);
  if (name.ends_with(".app")) name.remove_suffix(4);
  return std::string(name);
}

// A new file at relative below the folder at, never written through a link.
bool writeBytes(int at, const std::string& relative, const char* bytes, std::size_t length) {
  return platform::writeFileBelow(at, relative, std::string_view(bytes, length));
}

// An application bundle as the platform lays it out, at relative below the folder at:
// Contents/Info.plist and Contents/PkgInfo.
bool writeApplication(int at, const std::string& bundle, const AppSpec& app) {
  const std::unique_ptr<void, PlistDeleter> info(plist_new_dict());
  plist_dict_set_item(info.get(), "CFBundleIdentifier", plist_new_string(app.identifier.c_str()));
  plist_dict_set_item(info.get(), "CFBundleVersion", plist_new_string(app.version.c_str()));
  plist_dict_set_item(info.get(), "CFBundlePackageType", plist_new_string("APPL"));
  plist_dict_set_item(info.get(), "CFBundleName", plist_new_string(bundleName(bundle).c_str()));
  if (app.icon) {
    plist_dict_set_item(info.get(), "CFBundleIconFile", plist_new_string("Icon.ppm"));
    const std::string icon = demoIcon();
    if (!writeBytes(at, platform::childPath(bundle, "Contents/Resources/Icon.ppm"), icon.data(),
                    icon.size()))
      return false;
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  bool written = false;
  if (app.form == PlistForm::kXml) {
    plist_to_xml(info.get(), &bytes, &length);
    written = bytes != nullptr &&
              writeBytes(at, platform::childPath(bundle, "Contents/Info.plist"), bytes, length);
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin(info.get(), &bytes, &length);
    written = bytes != nullptr &&
              writeBytes(at, platform::childPath(bundle, "Contents/Info.plist"), bytes, length);
    plist_to_bin_free(bytes);
  }
  constexpr char kPkgInfo[] = "APPL????";
  return written && writeBytes(at, platform::childPath(bundle, "Contents/PkgInfo"), kPkgInfo,
                               sizeof kPkgInfo - 1);
}

// The versions the demo's copies carry, from the profile's version rule: the lowest and highest it
// accepts, one between them, and the first of the version after it.
struct DemoVersions {
  std::string lowest, within, highest, later;
};

DemoVersions demoVersions() {
  const std::int64_t divisor = cCSBundleVersionDivFactor;
  const std::int64_t lowest = std::int64_t{cCSVersionSupported} * divisor;
  const std::int64_t span = divisor > 0 ? divisor - 1 : 0;
  return {std::to_string(lowest), std::to_string(lowest + span * 432 / 999),
          std::to_string(lowest + span), std::to_string(lowest + divisor)};
}

platform::FolderIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace

std::optional<DemoComputer> buildDemoComputer(std::string& error) {
  const std::shared_ptr<platform::TemporaryFolder> folder =
      platform::TemporaryFolder::make("installpane-demo-");
  if (!folder) {
    error = tr("cannot make a temporary folder for the demo");
    return std::nullopt;
  }
  const std::string root = folder->path();
  const std::string volume = "Volumes/Studio";
  const std::string applications = platform::childPath(volume, "Applications");
  // Every copy is named after the profile's target, so the demo shows any pane the same way.
  const finder::DemoNames& names = finder::kDemoNames;
  const std::string target = cCSAppDisplayName;
  const std::string vendor = names.vendor;
  const std::string supportedInFolder = platform::childPath(
      platform::childPath(applications, vendor + " " + target), vendor + " " + target + ".app");
  const std::string supportedDirect = platform::childPath(applications, target + " Reviewer.app");
  const std::string unsupportedVersion =
      platform::childPath(applications, vendor + " " + names.laterName + ".app");
  const std::string lookAlike =
      platform::childPath(applications, std::string(names.siblingName) + ".app");
  const std::string elsewhere = platform::childPath("Users/demo/Desktop", target + ".app");

  DemoComputer demo;
  demo.root = root;
  demo.targetVolume = platform::childPath(root, volume);
  demo.supportedInFolder = platform::childPath(root, supportedInFolder);
  demo.supportedDirect = platform::childPath(root, supportedDirect);
  demo.unsupportedVersion = platform::childPath(root, unsupportedVersion);
  demo.lookAlike = platform::childPath(root, lookAlike);
  demo.elsewhere = platform::childPath(root, elsewhere);
  demo.folder = folder;

  // Both Info.plist forms occur on real computers; the reader must take either.
  const int at = folder->descriptor();
  const platform::Descriptor volumeFolder = platform::makeFoldersBelow(at, volume, 0777);
  struct stat volumeStat {};
  const DemoVersions versions = demoVersions();
  const bool written =
      volumeFolder.valid() && ::fstat(volumeFolder.get(), &volumeStat) == 0 &&
      writeApplication(at, supportedInFolder, {cCSAppId, versions.within, PlistForm::kXml}) &&
      writeApplication(at, supportedDirect,
                       {cCSAppId, versions.lowest, PlistForm::kBinary, /*icon=*/true}) &&
      writeApplication(at, unsupportedVersion, {cCSAppId, versions.later, PlistForm::kXml}) &&
      writeApplication(at, lookAlike, {names.siblingId, versions.within, PlistForm::kBinary}) &&
      writeApplication(at, elsewhere, {cCSAppId, versions.highest, PlistForm::kXml});
  if (!written) {
    error = fill(tr("cannot write the demo computer in %s"), {demo.root});
    std::string ignored;
    removeDemoComputer(demo, ignored);
    return std::nullopt;
  }
  demo.chosenVolume = {demo.targetVolume, identityOf(volumeStat)};
  return demo;
}

bool removeDemoComputer(const DemoComputer& demo, std::string& error) {
  const int failure = demo.folder->remove();
  if (failure == 0) return true;
  error =
      fill(tr("cannot remove the demo computer in %s: %s"), {demo.root, std::strerror(failure)});
  return false;
}

}  // namespace host
