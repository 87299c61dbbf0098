// Micro-benchmarks of the pieces discovery and the scan repeat per entry: reading one bundle's
// facts from disk, XML and binary, and recalling them unchanged; the information dictionary reader
// on the costliest 4 MiB shapes we could build; and display names over long name lists.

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
#include "platform/linux/info_dictionary.h"
#include "platform/linux/info_dictionary_xml.h"
#include "platform/linux/remembered_bundle_facts.h"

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

// The same bundle asked for again while its files are as they were: only the stat calls. The
// memory's clock runs an hour ahead, since the fixture's files were written just now.
void BM_RecallBundleFacts(benchmark::State& state, bool binary) {
  platform::RememberedBundleFacts memory([] {
    std::timespec now = platform::RememberedBundleFacts::realTime();
    now.tv_sec += 3600;
    return now;
  });
  const platform::DiskBundleReader reader(&memory);
  const std::string path = bundleFolder().bundle(binary);
  if (reader.bundleWithPath(path) != platform::DiskBundleReader().bundleWithPath(path) ||
      memory.size() != 1) {
    state.SkipWithError("the fixture bundle is not remembered as read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(reader.bundleWithPath(path));
}
BENCHMARK_CAPTURE(BM_RecallBundleFacts, xml, false);
BENCHMARK_CAPTURE(BM_RecallBundleFacts, binary, true);

// Information dictionaries of nearly 4 MiB, the most the reader reads, each shape repeated to fill
// them; per_MiB is the time to read one MiB of it.
std::string fourMiBOf(std::string_view head, std::string_view unit, std::string_view tail,
                      std::size_t total = std::size_t{4} << 20) {
  const std::size_t limit = total - head.size() - tail.size();
  std::string text(head);
  while (text.size() - head.size() + unit.size() <= limit) text += unit;
  return text += tail;
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST "
    "1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">"
    "<dict><key>CFBundleIdentifier</key><string>com.adobe.InDesign</string>";

// The same list in UTF-16, little-endian with its mark, declared so.
std::string utf16Of(std::string ascii) {
  ascii.replace(ascii.find("UTF-8"), 5, "UTF-16");
  std::string out = "\xFF\xFE";
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}

void BM_InfoDictionaryShape(benchmark::State& state, const std::string& bytes) {
  if (!platform::parseInfoDictionary(bytes)) {
    state.SkipWithError("the shape does not read");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::parseInfoDictionary(bytes));
  state.counters["per_MiB"] = benchmark::Counter(
      static_cast<double>(bytes.size()) / (1 << 20),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
const std::string kTail = "</dict></plist>";
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, amp_references,
                  fourMiBOf(kHead + "<key>Text</key><string>", "&amp;", "</string>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, numeric_references,
                  fourMiBOf(kHead + "<key>Text</key><string>", "&#x4e2d;", "</string>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, empty_elements,
                  fourMiBOf(kHead + "<key>Values</key><array>", "<true/>", "</array>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, top_level_pairs,
                  fourMiBOf(kHead, "<key>CFBundleVersion</key><string>1</string>", kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, nesting_at_the_limit,
                  fourMiBOf(
                      kHead + "<key>Deep</key><array>",
                      [] {
                        std::string deep;
                        for (std::size_t i = 0; i + 10 < platform::kMaxXmlNesting; ++i) {
                          deep += "<array>";
                        }
                        for (std::size_t i = 0; i + 10 < platform::kMaxXmlNesting; ++i) {
                          deep += "</array>";
                        }
                        return deep;
                      }(),
                      "</array>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, comments_and_cdata,
                  fourMiBOf(kHead + "<key>Text</key><string>", "<!--c--><![CDATA[d]]>",
                            "</string>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, small_values,
                  fourMiBOf(kHead + "<key>Values</key><array>",
                            "<integer>-1_0</integer><real>1.5e3</real><date>2014-06-18Z</date>"
                            "<data>QUJD</data>",
                            "</array>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, long_real,
                  fourMiBOf(kHead + "<key>Real</key><real>0.", "1", "e5</real>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, long_hexadecimal_integer,
                  fourMiBOf(kHead + "<key>Integer</key><integer>0x", "f_", "f</integer>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, long_data,
                  fourMiBOf(kHead + "<key>Data</key><data>", "QUJD\n", "</data>" + kTail))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_InfoDictionaryShape, utf16_references,
                  utf16Of(fourMiBOf(kHead + "<key>Text</key><string>", "&#x4e2d;",
                                    "</string>" + kTail, std::size_t{2} << 20)))
    ->Unit(benchmark::kMillisecond);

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

// The same names through the fold the scan and discovery keep, up to 16,384 copies.
void BM_DisplayNameFoldOfAScan(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::string> names;
    finder::DisplayNameFold fold;
    for (int i = 0; i < state.range(0); ++i) names.push_back(fold.appendNext());
    benchmark::DoNotOptimize(names);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DisplayNameFoldOfAScan)->RangeMultiplier(4)->Range(4, 16384)->Arg(10000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
