// Micro-benchmarks of the pieces discovery and the scan repeat per entry: reading one bundle's
// facts from disk, XML and binary, and getDisplayName over long name lists.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/synthetic_info_plist.h"
#include "finder/display_name.h"
#include "finder/profile.h"
#include "platform/linux/disk_bundle_reader.h"

namespace {

// Two bundles written once into a temporary folder, one with each kind of Info.plist, shaped as
// make_volume writes them; removed when the benchmarks end.
class BundleFolder {
 public:
  BundleFolder() {
    std::string pattern = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                          "/installpane-micro.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root_ = pattern;
    for (const bool binary : {false, true}) {
      const bench::SyntheticApp app{"Adobe InDesign CC 2014.app", "com.adobe.InDesign", "10070",
                                    binary};
      const std::string bundle = root_ + (binary ? "/binary.app" : "/xml.app");
      ::mkdir(bundle.c_str(), 0755);
      ::mkdir((bundle + "/Contents").c_str(), 0755);
      std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
          << bench::syntheticInfoPlist(app, 5, 42);
      std::ofstream(bundle + "/Contents/PkgInfo", std::ios::binary) << "APPL????";
    }
  }
  ~BundleFolder() {
    if (root_.empty()) return;
    for (const char* bundle : {"/xml.app", "/binary.app"}) {
      for (const char* file : {"/Contents/Info.plist", "/Contents/PkgInfo"}) {
        ::unlink((root_ + bundle + file).c_str());
      }
      ::rmdir((root_ + bundle + "/Contents").c_str());
      ::rmdir((root_ + bundle).c_str());
    }
    ::rmdir(root_.c_str());
  }
  std::string bundle(bool binary) const { return root_ + (binary ? "/binary.app" : "/xml.app"); }

 private:
  std::string root_;
};

const BundleFolder& bundleFolder() {
  static const BundleFolder folder;
  return folder;
}

void BM_ReadBundleFacts(benchmark::State& state, bool binary) {
  const platform::DiskBundleReader reader;
  const std::string path = bundleFolder().bundle(binary);
  if (!reader.bundleWithPath(path) || !reader.bundleWithPath(path)->identifier) {
    state.SkipWithError("the fixture bundle does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reader.bundleWithPath(path));
}
BENCHMARK_CAPTURE(BM_ReadBundleFacts, xml, false);
BENCHMARK_CAPTURE(BM_ReadBundleFacts, binary, true);

// Names that each match the candidate in turn, as the scan's own list grows: "NAME", "NAME (1)",
// ... Every comparison is equal as it stands, so no text is folded.
std::vector<std::string> numberedNames(int n) {
  std::vector<std::string> names;
  if (n > 0) names.push_back(cCSAppDisplayName);
  for (int i = 1; i < n; ++i) names.push_back(names[0] + " (" + std::to_string(i) + ")");
  return names;
}

void BM_DisplayNameOverNumberedNames(benchmark::State& state) {
  const std::vector<std::string> names = numberedNames(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(finder::getDisplayName(names));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayNameOverNumberedNames)->RangeMultiplier(8)->Range(8, 4096)->Complexity();

// The same names in another letter case: each still matches, but only after folding.
void BM_DisplayNameOverCaseVariants(benchmark::State& state) {
  std::vector<std::string> names = numberedNames(static_cast<int>(state.range(0)));
  for (std::string& name : names) {
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (auto _ : state) benchmark::DoNotOptimize(finder::getDisplayName(names));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayNameOverCaseVariants)->RangeMultiplier(8)->Range(8, 4096)->Complexity();

// Names that never match, with a non-ASCII character so that no ASCII shortcut can decide.
void BM_DisplayNameOverOtherNames(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i) names.push_back("Données " + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(finder::getDisplayName(names));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayNameOverOtherNames)->RangeMultiplier(8)->Range(8, 4096)->Complexity();

// A whole scan's names: n calls over a list that grows to n, as getBundles makes them.
void BM_DisplayNamesOfAScan(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (int i = 0; i < state.range(0); ++i) names.push_back(finder::getDisplayName(names));
    benchmark::DoNotOptimize(names);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayNamesOfAScan)->RangeMultiplier(4)->Range(4, 1024)->Complexity();

}  // namespace

BENCHMARK_MAIN();
