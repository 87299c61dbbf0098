/*
 * Builds a throwaway folder tree that stands in for a computer with several installed
 * applications, and deletes it again. buildDemoComputer makes a fresh temporary root, works out
 * every bundle path below it, then has writeApplication fill in each bundle. The DemoComputer it
 * returns holds only paths; the files stay on disk until the caller passes it to
 * removeDemoComputer. A failed build removes its own partial tree.
 */
#include "host/demo_computer.h"

#include <plist/plist.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/messages.h"

namespace host {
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
      // With kSize 32 the band covers rows 11 to 20 and columns 5 to 26, which leaves orange on
      // all four sides.
      const bool band = y > kSize / 3 && y < 2 * kSize / 3 && x > 4 && x < kSize - 5;
      // Each colour is appended as a C string, which ends at the first zero byte, so a colour with
      // a zero component would lose bytes and shift the pixels after it.
      image += band ? "\xFF\xFF\xFF" : "\xE0\x6C\x1E";
    }
  }
  return image;
}

// plist_t is a plain void pointer, so unique_ptr needs this to release the tree through libplist.
struct PlistDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};

bool writeBytes(const fs::path& path, const char* bytes, std::size_t length) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes, static_cast<std::streamsize>(length));
  // Flushing first brings out errors still held back by buffering; a file that failed to open also
  // ends up false here.
  return static_cast<bool>(out.flush());
}

// An application bundle as the platform lays it out: Contents/Info.plist and Contents/PkgInfo.
bool writeApplication(const fs::path& bundle, const AppSpec& app) {
  std::error_code error;
  fs::create_directories(bundle / "Contents", error);
  if (error) return false;

  const std::unique_ptr<void, PlistDeleter> info(plist_new_dict());
  // The dictionary takes over each node set in it, so freeing the root frees them all.
  plist_dict_set_item(info.get(), "CFBundleIdentifier", plist_new_string(app.identifier.c_str()));
  plist_dict_set_item(info.get(), "CFBundleVersion", plist_new_string(app.version.c_str()));
  plist_dict_set_item(info.get(), "CFBundlePackageType", plist_new_string("APPL"));
  // The stem drops the extension: "Acme InDesign CC 2014.app" gives "Acme InDesign CC 2014".
  plist_dict_set_item(info.get(), "CFBundleName", plist_new_string(bundle.stem().string().c_str()));
  if (app.icon) {
    plist_dict_set_item(info.get(), "CFBundleIconFile", plist_new_string("Icon.ppm"));
    fs::create_directories(bundle / "Contents" / "Resources", error);
    const std::string icon = demoIcon();
    if (error ||
        !writeBytes(bundle / "Contents" / "Resources" / "Icon.ppm", icon.data(), icon.size()))
      return false;
  }
  char* bytes = nullptr;
  uint32_t length = 0;
  bool written = false;
  if (app.form == PlistForm::kXml) {
    plist_to_xml(info.get(), &bytes, &length);
    // libplist allocates the buffer, which stays null when the conversion fails; it is released
    // whether or not the write succeeds.
    written = bytes != nullptr && writeBytes(bundle / "Contents" / "Info.plist", bytes, length);
    plist_to_xml_free(bytes);
  } else {
    plist_to_bin(info.get(), &bytes, &length);
    written = bytes != nullptr && writeBytes(bundle / "Contents" / "Info.plist", bytes, length);
    plist_to_bin_free(bytes);
  }
  constexpr char kPkgInfo[] = "APPL????";
  // The array holds nine bytes with its terminator; only the eight characters belong in the file.
  return written && writeBytes(bundle / "Contents" / "PkgInfo", kPkgInfo, sizeof kPkgInfo - 1);
}

std::optional<fs::path> makeTemporaryFolder() {
  // An empty TMPDIR counts as unset, and both fall back to /tmp.
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "installpane-demo-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
  // folder name.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

}  // namespace

std::optional<DemoComputer> buildDemoComputer(std::string& error) {
  const std::optional<fs::path> root = makeTemporaryFolder();
  if (!root) {
    error = std::string("installpane: ") + tr("cannot make a temporary folder for the demo");
    return std::nullopt;
  }
  const fs::path volume = *root / "Volumes" / "Studio";
  const fs::path applications = volume / "Applications";

  DemoComputer demo;
  demo.root = root->string();
  demo.targetVolume = volume.string();
  demo.supportedInFolder =
      (applications / "Acme InDesign CC 2014" / "Acme InDesign CC 2014.app").string();
  demo.supportedDirect = (applications / "InDesign CC 2014 Reviewer.app").string();
  demo.unsupportedVersion = (applications / "Acme InDesign CC 2015.app").string();
  demo.lookAlike = (applications / "InDesign Server CC 2014.app").string();
  // Lies under Users in the root, outside targetVolume, unlike the other four.
  demo.elsewhere = (*root / "Users" / "demo" / "Desktop" / "InDesign CC 2014.app").string();

  // Both Info.plist forms occur on real computers; the reader must take either.
  const bool written =
      writeApplication(demo.supportedInFolder, {"com.adobe.InDesign", "10432", PlistForm::kXml}) &&
      writeApplication(demo.supportedDirect,
                       {"com.adobe.InDesign", "10000", PlistForm::kBinary, /*icon=*/true}) &&
      writeApplication(demo.unsupportedVersion, {"com.adobe.InDesign", "11000", PlistForm::kXml}) &&
      writeApplication(demo.lookAlike, {"com.adobe.InDesignServer", "10432", PlistForm::kBinary}) &&
      writeApplication(demo.elsewhere, {"com.adobe.InDesign", "10999", PlistForm::kXml});
  // The chain stops at the first bundle that fails, so earlier ones may already be on disk. An
  // error while removing them is dropped, and the caller gets the message about the failed write.
  if (!written) {
    error = "installpane: " + fill(tr("cannot write the demo computer in %s"), {demo.root});
    std::error_code ignored;
    fs::remove_all(*root, ignored);
    return std::nullopt;
  }
  return demo;
}

// Deletes everything below demo.root, so demo must come from buildDemoComputer. A root that is
// already gone counts as success, and error is set only on failure.
bool removeDemoComputer(const DemoComputer& demo, std::string& error) {
  std::error_code failure;
  fs::remove_all(demo.root, failure);
  if (!failure) return true;
  error = "installpane: cannot remove the demo computer in " + demo.root + ": " + failure.message();
  return false;
}

}  // namespace host
