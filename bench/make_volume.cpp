// make_volume SIZE DIR: writes a synthetic volume into DIR/volume and describes it in
// DIR/volume.json, for the discovery and scan measurements.
//
// The volume is the same, byte for byte, on every run for one SIZE. It holds an Applications folder
// of application bundles (Info.plist alternately XML and binary, a PkgInfo, a fixed number of
// filler files each), some of them in vendor folders, a few copies of the target among them, and
// a user area of plain folders with files. Filler files are empty: nothing measured reads them, and
// a million of them should cost inodes, not gigabytes.
//
// volume.json holds what a correct run must give, so that a fast but wrong run is caught:
// "discovery" (the installation folders the metadata search yields, sorted), "scan" (the folders
// of a depth-1 scan of Applications, in order), and "scanReads" (every Info.plist and PkgInfo that
// scan reads). "wide" holds the copies of the target and a folder of a million empty folders.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "bench/synthetic_info_plist.h"

namespace {

struct Size {
  const char* name;
  int bundles;           // application bundles in Applications
  int fillers;           // filler files in each bundle
  long userAreaTarget;   // entries of the user area, roughly
  int copies = 0;        // further supported copies of the target, each in its own folder
  long wideFolders = 0;  // empty subfolders of the one folder "Wide"
};

// C is for the cost per result: discovery lists ten thousand copies.
constexpr Size kSizes[] = {
    {"S", 100, 80, 10'800},
    {"M", 1'000, 80, 108'000},
    {"L", 5'000, 80, 540'000},
    {"C", 0, 0, 100, 10'000},
    // The walk's memory against a tree's width: the copies of the target and one huge folder.
    {"wide", 6, 0, 0, 0, 1'000'000},
};

// splitmix64: a fixed sequence from a fixed seed, the same on every machine.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

class Writer {
 public:
  explicit Writer(std::string root) : root_(std::move(root)) {}

  bool failed() const { return failed_; }
  long entries() const { return entries_; }
  const std::string& root() const { return root_; }

  void folder(const std::string& relative) {
    if (::mkdir((root_ + "/" + relative).c_str(), 0755) != 0) fail(relative);
    ++entries_;
  }

  void file(const std::string& relative, std::string_view content = {}) {
    const std::string path = root_ + "/" + relative;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      fail(relative);
      return;
    }
    std::size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n <= 0) {
        fail(relative);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    ++entries_;
  }

 private:
  void fail(const std::string& relative) {
    if (!failed_) std::fprintf(stderr, "make_volume: %s: %s\n", relative.c_str(), strerror(errno));
    failed_ = true;
  }

  std::string root_;
  long entries_ = 0;
  bool failed_ = false;
};

using bench::SyntheticApp;

// Writes the bundle at relative (its folder, ".app" included) and gives the two files it reads.
std::vector<std::string> writeBundle(Writer& w, const std::string& relative,
                                     const SyntheticApp& app, int fillers, Sequence& seq) {
  const std::string contents = relative + "/Contents";
  const std::string stem = app.name.substr(0, app.name.size() - 4);
  w.folder(relative);
  w.folder(contents);
  const int documentTypes = 2 + seq.below(6);
  const auto seed = static_cast<unsigned>(seq.next());
  w.file(contents + "/Info.plist", bench::syntheticInfoPlist(app, documentTypes, seed));
  w.file(contents + "/PkgInfo", "APPL????");
  w.folder(contents + "/MacOS");
  w.file(contents + "/MacOS/" + stem);
  w.folder(contents + "/Resources");
  w.folder(contents + "/Frameworks");
  // Fillers in resource folders of twenty, as localisations and plug-ins are laid out.
  std::string group;
  for (int f = 0; f < fillers; ++f) {
    if (f % 20 == 0) {
      group = contents + "/Resources/r" + std::to_string(f / 20) + ".lproj";
      w.folder(group);
    }
    w.file(group + "/f" + std::to_string(f % 20) + ".nib");
  }
  return {contents + "/Info.plist", contents + "/PkgInfo"};
}

std::string padded(int n, int width) {
  std::string s = std::to_string(n);
  return std::string(width > static_cast<int>(s.size()) ? width - s.size() : 0, '0') + s;
}

// The user area: Users/userNN/<area>/Project NNN/part N/<files>, grown project by project until it
// holds about target entries.
void writeUserArea(Writer& w, long target, Sequence& seq) {
  static constexpr const char* kAreas[] = {"Desktop", "Documents", "Downloads",
                                           "Library", "Movies",    "Pictures"};
  constexpr int kProjectsPerArea = 40;
  const long start = w.entries();
  w.folder("Users");
  for (int user = 0; w.entries() - start < target; ++user) {
    const std::string home = "Users/user" + padded(user, 2);
    w.folder(home);
    for (const char* area : kAreas) w.folder(home + "/" + area);
    for (int p = 0; p < kProjectsPerArea && w.entries() - start < target; ++p) {
      for (const char* area : kAreas) {
        const std::string project = home + "/" + area + "/Project " + padded(p, 3);
        w.folder(project);
        const int parts = 2 + seq.below(5);
        for (int part = 0; part < parts; ++part) {
          const std::string folder = project + "/part " + std::to_string(part);
          w.folder(folder);
          const int files = 2 + seq.below(15);
          for (int f = 0; f < files; ++f) w.file(folder + "/file " + padded(f, 2) + ".txt");
        }
      }
    }
  }
}

int usage() {
  std::fprintf(stderr, "usage: make_volume S|M|L|C|wide DIR (DIR must be missing or empty)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  const Size* size = nullptr;
  for (const Size& s : kSizes) {
    if (std::strcmp(argv[1], s.name) == 0) size = &s;
  }
  if (!size) return usage();
  ::mkdir(argv[2], 0755);
  // volume.json names every path absolutely, wherever the measurements run from.
  char* resolved = ::realpath(argv[2], nullptr);
  if (!resolved) {
    std::fprintf(stderr, "make_volume: cannot make %s: %s\n", argv[2], strerror(errno));
    return 2;
  }
  const std::string dir = resolved;
  std::free(resolved);
  const std::string volume = dir + "/volume";
  if (::mkdir(volume.c_str(), 0755) != 0) {
    std::fprintf(stderr, "make_volume: cannot make %s: %s\n", volume.c_str(), strerror(errno));
    return 2;
  }

  Sequence seq(0x1A57A11EDULL + static_cast<std::uint64_t>(size->bundles));
  Writer w(volume);
  std::vector<std::string> scanReads;
  std::vector<std::string> discovery;  // installation folders of the supported copies, relative
  std::vector<std::string> scan;       // installation folders of a depth-1 scan, relative
  int bundleCount = 0;
  int targetTextPlists = 0;  // Info.plists that hold the target's identifier as text
  auto add = [&](const std::string& relative, SyntheticApp app, bool readByScan) {
    app.binary = bundleCount % 2 == 1;
    if (app.identifier.find("com.adobe.InDesign") != std::string::npos) ++targetTextPlists;
    std::vector<std::string> reads = writeBundle(w, relative, app, size->fillers, seq);
    if (readByScan) scanReads.insert(scanReads.end(), reads.begin(), reads.end());
    ++bundleCount;
  };

  w.folder("Applications");
  // The target's copies and its look-alikes. Listed bytewise, "Adobe InDesign CC 2014" is the first
  // plain folder with the keyword, the one a depth-1 scan searches.
  const std::string id = "com.adobe.InDesign";
  w.folder("Applications/Adobe InDesign CC 2014");
  add("Applications/Adobe InDesign CC 2014/Adobe InDesign CC 2014.app",
      {"Adobe InDesign CC 2014.app", id, "10070"}, true);
  discovery.push_back("Applications/Adobe InDesign CC 2014");
  scan.push_back("Applications/Adobe InDesign CC 2014");
  w.folder("Applications/Adobe InDesign CC 2015");
  add("Applications/Adobe InDesign CC 2015/Adobe InDesign CC 2015.app",
      {"Adobe InDesign CC 2015.app", id, "11072"}, false);
  w.folder("Applications/Adobe InDesign CS6");
  add("Applications/Adobe InDesign CS6/Adobe InDesign CS6.app",
      {"Adobe InDesign CS6.app", id, "8001"}, false);
  w.folder("Applications/Design Suite");
  add("Applications/Design Suite/Adobe InDesign CC 2014.app",
      {"Adobe InDesign CC 2014.app", id, "10171"}, false);
  discovery.push_back("Applications/Design Suite");
  add("Applications/InDesign CC 2014 Trial.app", {"InDesign CC 2014 Trial.app", id, "10269"}, true);
  discovery.push_back("Applications");
  scan.push_back("Applications");
  add("Applications/InDesign Server.app",
      {"InDesign Server.app", "com.adobe.InDesignServer", "10070"}, true);

  w.folder("Applications/Copies");
  for (int c = 0; c < size->copies; ++c) {
    const std::string folder = "Applications/Copies/" + padded(c, 5);
    w.folder(folder);
    add(folder + "/Adobe InDesign CC 2014.app", {"Adobe InDesign CC 2014.app", id, "10070"}, false);
    discovery.push_back(folder);
  }

  // The other applications: four in five directly in Applications, the rest in vendor folders of
  // about five. Names are unique, so the bytewise listing order is fixed.
  int vendor = 0;
  int inVendor = 0;
  while (bundleCount < size->bundles) {
    const int n = bundleCount;
    const std::string name = "Tool " + padded(n, 5) + ".app";
    SyntheticApp app{name, "org.example.tool" + std::to_string(n),
                     std::to_string(1 + seq.below(20)) + "." + std::to_string(seq.below(10))};
    if (n % 5 == 4) {
      if (inVendor == 0) w.folder("Applications/Vendor " + padded(vendor, 4));
      add("Applications/Vendor " + padded(vendor, 4) + "/" + name, app, false);
      if (++inVendor == 5) {
        inVendor = 0;
        ++vendor;
      }
    } else {
      add("Applications/" + name, app, true);
    }
  }

  writeUserArea(w, size->userAreaTarget, seq);
  if (size->userAreaTarget == 0) w.folder("Users/user00");
  if (size->wideFolders > 0) {
    w.folder("Wide");
    for (long i = 0; i < size->wideFolders; ++i) w.folder("Wide/" + padded(static_cast<int>(i), 7));
  }
  // A copy outside Applications, which only the metadata search finds.
  w.folder("Users/user00/Applications");
  add("Users/user00/Applications/Adobe InDesign CC 2014.app",
      {"Adobe InDesign CC 2014.app", id, "10070"}, false);
  discovery.push_back("Users/user00/Applications");

  if (w.failed()) return 1;

  auto absolute = [&](std::vector<std::string> list, bool sorted) {
    for (std::string& s : list) s = volume + "/" + s;
    if (sorted) std::sort(list.begin(), list.end());
    return list;
  };
  nlohmann::json summary = {
      {"size", size->name},
      {"volume", volume},
      {"entries", w.entries()},
      {"bundles", bundleCount},
      {"fillersPerBundle", size->fillers},
      {"targetTextPlists", targetTextPlists},
      {"discovery", absolute(discovery, true)},
      {"scan", absolute(scan, false)},
      {"scanReads", absolute(scanReads, false)},
  };
  const std::string summaryPath = dir + "/volume.json";
  FILE* out = std::fopen(summaryPath.c_str(), "w");
  if (!out) {
    std::fprintf(stderr, "make_volume: cannot write %s\n", summaryPath.c_str());
    return 1;
  }
  std::fprintf(out, "%s\n", summary.dump(1).c_str());
  std::fclose(out);
  std::printf("%s: %ld entries, %d bundles in %s\n", size->name, w.entries(), bundleCount,
              volume.c_str());
  return 0;
}
