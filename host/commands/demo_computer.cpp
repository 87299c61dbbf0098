#include "host/commands/demo_computer.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "finder/profile.h"
#include "finder/profile_names.h"
#include "host/session/messages.h"
#include "platform/linux/absolute_path.h"
#include "platform/linux/folder_tree.h"
#include "platform/linux/posix_file_system.h"
#include "platform/linux/random_name.h"

namespace host {

struct DemoComputer::Held {
  std::unique_ptr<platform::PosixFolder> temporary;  // the temporary folder it was made in
  std::string name;                                  // its name there
  std::unique_ptr<platform::PosixFolder> root;
};

namespace {

namespace fs = std::filesystem;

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

// A new file at relative below the folder at, never written through a link.
bool writeBytes(int at, const fs::path& relative, const char* bytes, std::size_t length) {
  return platform::writeFileBelow(at, relative.string(), std::string_view(bytes, length));
}

// An application bundle as the platform lays it out, at relative below the folder at:
// Contents/Info.plist and Contents/PkgInfo.
bool writeApplication(int at, const fs::path& bundle, const AppSpec& app) {
  const std::unique_ptr<void, PlistDeleter> info(plist_new_dict());
  plist_dict_set_item(info.get(), "CFBundleIdentifier", plist_new_string(app.identifier.c_str()));
  plist_dict_set_item(info.get(), "CFBundleVersion", plist_new_string(app.version.c_str()));
  plist_dict_set_item(info.get(), "CFBundlePackageType", plist_new_string("APPL"));
  plist_dict_set_item(info.get(), "CFBundleName", plist_new_string(bundle.stem().string().c_str()));
  if (app.icon) {
    plist_dict_set_item(info.get(), "CFBundleIconFile", plist_new_string("Icon.ppm"));
    const std::string icon = demoIcon();
    if (!writeBytes(at, bundle / "Contents" / "Resources" / "Icon.ppm", icon.data(), icon.size()))
      return false;
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  bool written = false;
  if (app.form == PlistForm::kXml) {
    plist_to_xml(info.get(), &bytes, &length);
    written = bytes != nullptr && writeBytes(at, bundle / "Contents" / "Info.plist", bytes, length);
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin(info.get(), &bytes, &length);
    written = bytes != nullptr && writeBytes(at, bundle / "Contents" / "Info.plist", bytes, length);
    plist_to_bin_free(bytes);
  }
  constexpr char kPkgInfo[] = "APPL????";
  return written && writeBytes(at, bundle / "Contents" / "PkgInfo", kPkgInfo, sizeof kPkgInfo - 1);
}

// A new folder of the running user's, mode 0700, in the temporary folder, held open; its path in
// path. The temporary folder is taken by its canonical path, so that the paths shown and searched
// lead through no link. The new folder is made and opened by name in the folder held, and one
// that is not the folder just made (someone renamed it and put another in its place) is refused.
std::shared_ptr<DemoComputer::Held> makeTemporaryFolder(std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  const std::optional<std::string> canonical = platform::canonicalPath(tmp && *tmp ? tmp : "/tmp");
  if (!canonical) return nullptr;
  auto held = std::make_shared<DemoComputer::Held>();
  held->temporary = platform::openFolderWithoutLinks(*canonical);
  if (!held->temporary) return nullptr;
  for (int attempt = 0;; ++attempt) {
    held->name = "installpane-demo-";
    held->name.append(platform::randomHexDigits(6));
    if (::mkdirat(held->temporary->descriptor(), held->name.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt == 8) return nullptr;
  }
  platform::Descriptor root = platform::openFolderBelow(held->temporary->descriptor(), held->name);
  if (!root.valid()) return nullptr;
  held->root = std::make_unique<platform::PosixFolder>(root.release());
  if (held->root->owner() != ::geteuid() || held->root->mode() != 0700) return nullptr;
  path = (fs::path(*canonical) / held->name).string();
  return held;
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
  std::string rootPath;
  const std::shared_ptr<DemoComputer::Held> held = makeTemporaryFolder(rootPath);
  if (!held) {
    error = tr("cannot make a temporary folder for the demo");
    return std::nullopt;
  }
  const fs::path root = rootPath;
  const fs::path volume = fs::path("Volumes") / "Studio";
  const fs::path applications = volume / "Applications";
  // Every copy is named after the profile's target, so the demo shows any pane the same way.
  const finder::DemoNames& names = finder::kDemoNames;
  const std::string target = cCSAppDisplayName;
  const std::string vendor = names.vendor;
  const fs::path supportedInFolder =
      applications / (vendor + " " + target) / (vendor + " " + target + ".app");
  const fs::path supportedDirect = applications / (target + " Reviewer.app");
  const fs::path unsupportedVersion = applications / (vendor + " " + names.laterName + ".app");
  const fs::path lookAlike = applications / (std::string(names.siblingName) + ".app");
  const fs::path elsewhere = fs::path("Users") / "demo" / "Desktop" / (target + ".app");

  DemoComputer demo;
  demo.root = root.string();
  demo.targetVolume = (root / volume).string();
  demo.supportedInFolder = (root / supportedInFolder).string();
  demo.supportedDirect = (root / supportedDirect).string();
  demo.unsupportedVersion = (root / unsupportedVersion).string();
  demo.lookAlike = (root / lookAlike).string();
  demo.elsewhere = (root / elsewhere).string();
  demo.held = held;

  // Both Info.plist forms occur on real computers; the reader must take either.
  const int at = held->root->descriptor();
  const platform::Descriptor volumeFolder = platform::makeFoldersBelow(at, volume.string(), 0777);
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
  const DemoComputer::Held& held = *demo.held;
  int failure = platform::removeContents(held.root->descriptor());
  if (failure == 0) {
    // Only the folder made goes, whatever its name holds by now.
    struct stat st {};
    const int parent = held.temporary->descriptor();
    if (::fstatat(parent, held.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode) || identityOf(st) != held.root->identity()) {
      failure = ENOENT;
    } else if (::unlinkat(parent, held.name.c_str(), AT_REMOVEDIR) != 0) {
      failure = errno;
    }
  }
  if (failure == 0) return true;
  error =
      fill(tr("cannot remove the demo computer in %s: %s"), {demo.root, std::strerror(failure)});
  return false;
}

}  // namespace host
