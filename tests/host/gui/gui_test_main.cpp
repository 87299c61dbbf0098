// The GUI tests run their widgets on Qt's offscreen platform, with a real application object.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a runtime folder Qt warns and makes /tmp/runtime-USER, which would stay behind; a
  // private one, which the programs the tests start inherit, goes with the run.
  std::string runtime;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtime = (std::filesystem::temp_directory_path() / "installpane-runtime-XXXXXX").string();
    if (::mkdtemp(runtime.data()) != nullptr) {
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    } else {
      runtime.clear();
    }
  }
  int status = 0;
  {
    QApplication application(argc, argv);
    status = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  if (!runtime.empty()) std::filesystem::remove_all(runtime, ignored);
  return status;
}
