// installpane run --ui script over a temporary tree holding a target volume and a search root.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/host/installpane_process.h"
#include "tests/support/bundle_tree.h"

namespace host_tests {

using Answer = nlohmann::ordered_json;

class ScriptRun : public ::testing::Test {
 protected:
  ScriptRun() {
    tree.folder("volume/Applications");
    tree.folder("search");
  }

  std::string volume() const { return tree.path("volume"); }
  std::string applications() const { return tree.path("volume/Applications"); }
  std::string searchRoot() const { return tree.path("search"); }

  // The answers to commands, one per command that is not blank, from a run with the volume as
  // target and the search root as the only one searched; the run must end with the exit code
  // automationExitCode gives for its answers.
  std::vector<Answer> run(const std::vector<std::string>& commands,
                          const std::vector<std::string>& moreArgs = {}) const;

  tests::BundleTree tree;
};

// What the pane's GetLocalizedString: gives for key, from installpane strings.
std::string paneText(const std::string& key);

// An alert as the automation interface reports it, with the texts of its two keys.
Answer paneAlert(const std::string& titleKey, const std::string& messageKey);

}  // namespace host_tests
