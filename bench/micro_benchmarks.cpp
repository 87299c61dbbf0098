// Micro-benchmarks of the pieces discovery and the scan repeat per entry: reading one bundle's
// facts from disk, XML and binary, and getDisplayName over long name lists.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "finder/display_name.h"
#include "finder/profile.h"

namespace {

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
