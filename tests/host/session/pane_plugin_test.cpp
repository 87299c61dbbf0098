// The pane's shared library and bundle as the host loads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pane/plugin_exports.h"
#include "platform/linux/untrusted_file.h"
#include "tests/host/installpane_process.h"
#include "tests/support/bundle_tree.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

namespace fs = std::filesystem;

// Runs nm through /usr/bin/env, so it is looked up on PATH, and keeps the third field of each
// line: "0000000000001139 T getBundles" gives getBundles. A line with fewer than three fields,
// such as an undefined symbol's, which has no address, is dropped. A failed nm is reported without
// ending the test, so the set may come back empty and callers must not read that as a finding.
std::set<std::string> symbols(const std::vector<std::string>& options, const std::string& binary) {
  std::vector<std::string> args{"nm"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(binary);
  const process_run::Result listed = process_run::run("/usr/bin/env", args);
  EXPECT_EQ(listed.exitCode, 0) << process_run::describe(listed) << " " << listed.err;
  std::set<std::string> names;
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

// Every pane the build makes, its own and another of its own profile, exports the same.
TEST(PanePlugin, ExportsOnlyTheFactoryTheFinderFunctionsAndTheProfile) {
  for (const char* library : {PANE_LIBRARY, OTHER_PANE_LIBRARY}) {
    // Equality of the whole sets fails on an extra export as well as on a missing one. -D reads
    // the dynamic symbols, the ones dlsym can find.
    EXPECT_EQ(
        symbols({"-D", "--defined-only"}, library),
        (std::set<std::string>{"InstallerPaneCreate", "getDisplayName", "getBundles", "cCSAppId",
                               "cCSAppFolder", "cCSAppDisplayName", "cCSBundleVersionDivFactor",
                               "cCSVersionSupported", "cRecursiveDirDepth"}))
        << library;
  }
}

// The host judges another pane's hand-off by the constants its Info.plist states: they must be
// those its library exports.
TEST(PanePlugin, EachBundlesInfoPlistStatesTheConstantsItsLibraryExports) {
  for (const auto& [bundle, library] :
       {std::pair{PANE_BUNDLE, PANE_LIBRARY}, std::pair{OTHER_PANE_BUNDLE, OTHER_PANE_LIBRARY}}) {
    SCOPED_TRACE(bundle);
    const std::optional<platform::InfoStrings> info =
        platform::readInfoDictionaryFile(std::string(bundle) + "/Contents/Info.plist");
    ASSERT_TRUE(info);
    // Both libraries export the same names. RTLD_LOCAL keeps the first one's out of the scope in
    // which later libraries are resolved, and RTLD_NOW makes an unresolved symbol fail here rather
    // than at a later call.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    // dlsym gives the address of the constant itself, and the text constants are character arrays,
    // so that address is already the string. The copy is taken while the library is still loaded.
    const auto text = [&](const char* name) {
      const auto* value = static_cast<const char*>(::dlsym(handle, name));
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // The number is written out in decimal because the property list's values are compared as
    // text: a 7 spelt "+7" or "07" there would not match.
    const auto number = [&](const char* name) {
      const auto* value = static_cast<const std::int32_t*>(::dlsym(handle, name));
      return value ? std::optional<std::string>(std::to_string(*value)) : std::nullopt;
    };
    EXPECT_EQ(info->appId, text("cCSAppId"));
    EXPECT_EQ(info->appFolder, text("cCSAppFolder"));
    EXPECT_EQ(info->appDisplayName, text("cCSAppDisplayName"));
    EXPECT_EQ(info->bundleVersionDivFactor, number("cCSBundleVersionDivFactor"));
    EXPECT_EQ(info->versionSupported, number("cCSVersionSupported"));
    EXPECT_EQ(info->recursiveDirDepth, number("cRecursiveDirDepth"));
    EXPECT_EQ(info->principalClass, fs::path(bundle).stem().string());
    ::dlclose(handle);
  }
  EXPECT_EQ(fs::path(OTHER_PANE_BUNDLE).stem().string(), OTHER_PANE_CLASS);
}

TEST(PanePlugin, TheProgramHoldsNoneOfThePaneClassCode) {
  const std::set<std::string> program = symbols({"--defined-only"}, INSTALLPANE_PATH);
  // With no symbols at all, as from a stripped program, the loop below would pass without having
  // checked anything.
  ASSERT_FALSE(program.empty());
  for (const std::string& name : program) {
    // A mangled C++ name holds the class name letter for letter, so a substring search finds
    // members without demangling.
    EXPECT_EQ(name.find(profile::className()), std::string::npos) << name;
  }
}

// Loads the library for each test and unloads it after, so a pointer from symbol() must not be
// used past TearDown.
class PaneLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = ::dlopen(PANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // TearDown runs even when the ASSERT in SetUp failed, and then there is no handle to close.
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  // The cast is unchecked: T has to be the type the library declares, a function type for a
  // function or the element type for a character array. A name that is not exported gives null.
  template <typename T>
  T* symbol(const char* name) {
    return reinterpret_cast<T*>(::dlsym(handle_, name));
  }

 private:
  void* handle_ = nullptr;
};

// Frees the strings first, then the array that holds them. The list is left empty, so freeing it
// again does nothing.
void freeList(CSStringList& list) {
  for (std::size_t i = 0; i < list.count; ++i) std::free(list.items[i]);
  std::free(list.items);
  list = {nullptr, 0};
}

TEST_F(PaneLibrary, ProfileConstantsAreReadableUnderTheirNames) {
  ASSERT_NE(symbol<const char>("cCSAppId"), nullptr);
  EXPECT_EQ(std::string(symbol<const char>("cCSAppId")), profile::id());
  EXPECT_EQ(std::string(symbol<const char>("cCSAppFolder")), profile::keyword());
  EXPECT_EQ(std::string(symbol<const char>("cCSAppDisplayName")), profile::name());
  EXPECT_EQ(*symbol<const std::int32_t>("cCSBundleVersionDivFactor"), profile::divisor());
  EXPECT_EQ(*symbol<const std::int32_t>("cCSVersionSupported"), profile::quotient());
  EXPECT_EQ(*symbol<const std::int32_t>("cRecursiveDirDepth"), profile::depth());
}

// The entry at index 1 differs from the pane's name in letter case alone, yet still counts as
// taken, and the answer is numbered (2). With no entries the bare name comes back. Either string
// is the caller's to free.
TEST_F(PaneLibrary, GetDisplayNameNumbersAfterTheEntriesItMeets) {
  auto* displayName = symbol<decltype(getDisplayName)>("getDisplayName");
  ASSERT_NE(displayName, nullptr);
  const std::string otherCase = profile::otherCase(profile::name());
  const char* names[] = {"Other", otherCase.c_str()};
  char* name = displayName(names, 2);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name), profile::name() + " (2)");
  std::free(name);
  name = displayName(nullptr, 0);
  EXPECT_EQ(std::string(name), profile::name());
  std::free(name);
}

TEST_F(PaneLibrary, GetBundlesAppendsNamesInStepWithTheFoldersItReturns) {
  auto* bundles = symbol<decltype(getBundles)>("getBundles");
  ASSERT_NE(bundles, nullptr);
  tests::BundleTree tree;
  tree.bundle("Applications/A direct copy.app")
      .bundle("Applications/" + profile::keyword() + "/Deeper.app");
  // The caller's list already holds a name; the scan's names are made over the whole list.
  CSStringList names{static_cast<char**>(std::malloc(sizeof(char*))), 1};
  const std::string base = profile::name();
  names.items[0] = static_cast<char*>(std::malloc(base.size() + 1));
  std::memcpy(names.items[0], base.c_str(), base.size() + 1);

  CSStringList folders = bundles(tree.path("Applications").c_str(), &names, 1);

  // An ASSERT, since the lines below index into the list. Each folder is the one holding a found
  // bundle, and folders.items[i] belongs to names.items[i + 1] here, as the caller's own name
  // keeps index 0: one name before and two found make three.
  ASSERT_EQ(folders.count, 2u);
  EXPECT_EQ(std::string(folders.items[0]), tree.path("Applications"));
  EXPECT_EQ(std::string(folders.items[1]), tree.path("Applications/" + profile::keyword()));
  ASSERT_EQ(names.count, 3u);
  EXPECT_EQ(std::string(names.items[1]), base + " (1)");
  EXPECT_EQ(std::string(names.items[2]), base + " (2)");
  freeList(folders);
  freeList(names);

  CSStringList none = bundles(tree.path("Missing").c_str(), nullptr, 1);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(bundles(nullptr, nullptr, 1).count, 0u);
}

// A copy of the bundle the build made, spoilt in one way.
struct BrokenBundle {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::optional<std::string> infoPlist;  // replaces Contents/Info.plist; none keeps it
  bool removeInfoPlist = false;
  bool spoilLibrary = false;
  bool missing = false;

  // GoogleTest finds this by argument lookup and prints the case's name in place of the struct's
  // raw bytes.
  friend void PrintTo(const BrokenBundle& c, std::ostream* os) { *os << c.name; }
};

class BrokenPaneBundle : public ::testing::TestWithParam<BrokenBundle> {};

// Spoils a fresh copy, so the built bundle stays whole for the other tests, then expects the same
// refusal from both commands that load a bundle.
TEST_P(BrokenPaneBundle, GivesOneLineAndExitCodeTwo) {
  const BrokenBundle& c = GetParam();
  tests::BundleTree tree;
  const fs::path bundle = fs::path(tree.root()) / profile::bundleName();
  if (!c.missing) fs::copy(PANE_BUNDLE, bundle, fs::copy_options::recursive);
  const fs::path info = bundle / "Contents" / "Info.plist";
  if (c.removeInfoPlist) fs::remove(info);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program starts.
  if (c.infoPlist) std::ofstream(info, std::ios::trunc) << *c.infoPlist;
  // The file stays under its right name with other contents, so the lookup succeeds and only
  // loading it can fail.
  if (c.spoilLibrary) {
    std::ofstream(bundle / "Contents" / "Linux" / (profile::className() + ".so"), std::ios::trunc)
        << "not a library";
  }

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", "--ui", "script", "--bundle", bundle.string()},
        std::vector<std::string>{"strings", "--bundle", bundle.string()}}) {
    const ProgramRun ran = runInstallpane(args, "state\n");
    EXPECT_EQ(ran.exitCode, 2) << args[0];
    EXPECT_EQ(ran.out, "") << args[0];
    // Needed before the next check: on empty output find gives npos, and size() - 1 wraps round to
    // that same value, so the two would compare equal.
    ASSERT_FALSE(ran.err.empty()) << args[0];
    // The first newline must be the last character: "bad\n" gives 3 and 3, while "a\nb\n" gives 1
    // and 3.
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << ran.err;
    EXPECT_NE(ran.err.find(bundle.string()), std::string::npos) << ran.err;
  }
}

// The flags are positional: removeInfoPlist, spoilLibrary, missing. Each property list that is a
// dictionary has one thing wrong and the rest right, so that no other check can account for the
// refusal: NoExecutable still names the right class, and OtherPrincipalClass still names the real
// library.
INSTANTIATE_TEST_SUITE_P(
    Bundles, BrokenPaneBundle,
    ::testing::Values(
        BrokenBundle{"Missing", std::nullopt, false, false, true},
        BrokenBundle{"NoInfoPlist", std::nullopt, true},
        BrokenBundle{"InfoPlistNotAPropertyList", "\x01\x02 not a plist"},
        BrokenBundle{"InfoPlistAnArray",
                     "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
        BrokenBundle{
            "NoExecutable",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>NSPrincipalClass</key>"
            "<string>" +
                profile::className() + "</string></dict></plist>"},
        BrokenBundle{
            "ExecutableOutsideTheBundle",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
            "<string>../../../x.so</string><key>NSPrincipalClass</key>"
            "<string>" +
                profile::className() + "</string></dict></plist>"},
        BrokenBundle{
            "OtherPrincipalClass",
            "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleExecutable</key>"
            "<string>" +
                profile::className() +
                ".so</string><key>NSPrincipalClass</key>"
                "<string>OtherPane</string></dict></plist>"},
        BrokenBundle{"LibraryNotALibrary", std::nullopt, false, true}),
    [](const ::testing::TestParamInfo<BrokenBundle>& info) { return info.param.name; });

}  // namespace
}  // namespace host_tests
