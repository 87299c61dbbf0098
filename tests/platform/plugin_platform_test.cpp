// What the pane plug-in's entry points take from the platform: the bundle around the library that
// holds their code.
#include "platform/plugin_platform.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/lproj_pane_bundle.h"

namespace platform {
namespace {

class BundleForCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before any test changes it; an empty optional records that the variable was unset, so
    // TearDown removes it instead of setting it.
    if (const char* language = std::getenv("LANGUAGE")) language_ = language;
    // RTLD_NOW resolves the library's symbols here, so a missing function fails in SetUp and not
    // in the middle of a test.
    library_ = ::dlopen(PANE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    // TearDown runs even when the assertion in SetUp failed, so the handle may be null.
    if (library_ != nullptr) ::dlclose(library_);
    if (language_) {
      ::setenv("LANGUAGE", language_->c_str(), 1);
    } else {
      ::unsetenv("LANGUAGE");
    }
  }
  const void* paneCode() const { return ::dlsym(library_, "InstallerPaneCreate"); }

 private:
  void* library_ = nullptr;
  std::optional<std::string> language_;
};

std::string title(const PaneBundle& bundle) {
  return bundle.localizedStringForKey("PaneTitle", std::nullopt, std::nullopt);
}

TEST_F(BundleForCodeTest, IsTheBundleHoldingTheLibraryInTheLanguageTheEnvironmentPrefers) {
  ASSERT_NE(paneCode(), nullptr);
  for (const char* language : {"de", "ja", "en"}) {
    ::setenv("LANGUAGE", language, 1);
    // The bundle is made after each setenv, so it has to follow the language just set.
    const std::unique_ptr<const PaneBundle> bundle = bundleForCode(paneCode());
    ASSERT_NE(bundle, nullptr) << language;
    EXPECT_EQ(title(*bundle), title(LprojPaneBundle(PANE_BUNDLE, {language}))) << language;
  }
  ::setenv("LANGUAGE", "de", 1);
  // Guards the loop above, which would also pass if the titles were the same in every language.
  EXPECT_NE(title(*bundleForCode(paneCode())), title(LprojPaneBundle(PANE_BUNDLE, {"en"})));
}

TEST_F(BundleForCodeTest, NoneForCodeThatNoLibraryHolds) {
  EXPECT_EQ(bundleForCode(nullptr), nullptr);
  // A readable address that lies in no loaded library, unlike the null pointer above.
  const int onTheStack = 0;
  EXPECT_EQ(bundleForCode(&onTheStack), nullptr);
}

}  // namespace
}  // namespace platform
