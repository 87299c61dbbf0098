// Bundles by path and folder listings, as a bundle reader would find them on disk.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/bundle_reader.h"
#include "tests/pane/doubles/journal.h"

namespace pane_doubles {

class FakeBundleReader : public platform::BundleReader {
 public:
  explicit FakeBundleReader(Journal& journal) : journal_(journal) {}

  std::optional<platform::BundleFacts> bundleWithPath(const std::string& path) const override {
    journal_.record("reader.bundleWithPath(" + path + ")");
    const auto found = bundles.find(path);
    if (found == bundles.end()) return std::nullopt;
    return found->second;
  }
  std::vector<platform::BundleFacts> bundlesFromDirectory(
      const std::string& folder) const override {
    journal_.record("reader.bundlesFromDirectory(" + folder + ")");
    const auto found = listings.find(folder);
    if (found == listings.end()) return {};
    return found->second;
  }

  // Puts a bundle at its path and into the listing of the folder that holds it.
  void add(const platform::BundleFacts& facts) {
    bundles[facts.bundlePath] = facts;
    listings[platform::installationFolder(facts.bundlePath)].push_back(facts);
  }

  std::map<std::string, platform::BundleFacts> bundles;
  std::map<std::string, std::vector<platform::BundleFacts>> listings;

 private:
  Journal& journal_;
};

}  // namespace pane_doubles
