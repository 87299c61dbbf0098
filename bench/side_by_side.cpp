// side_by_side --installpane PATH [--compare PATH] [--runs N] [--only LABELS] [--cold] DIR...:
// times discovery and the Applications scan against the find, grep, fd and cat commands that do the
// same walking and reading, on volumes that make_volume wrote into each DIR, and prints the table
// with the ratios and the verdict on their targets. --only keeps some of D W G S R F; --compare
// adds another build's D and S, as d and s, to the same rounds. --cold drops the page cache before
// every measured run, and refuses to run where it cannot.
//
// Every command runs as a whole process, started by spawn_measured and timed from fork to wait4;
// wait4's rusage gives its CPU time and peak resident memory. Per volume, each command first runs
// once unmeasured, which checks its answer against volume.json and leaves the page cache as warm
// for every command; then the measured rounds alternate the commands, so drift on the machine
// touches all of them alike.
//
// A cold run writes 3 to /proc/sys/vm/drop_caches after a sync before each measured run, which
// needs root; the first, unmeasured run only checks the answer.

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/spawn_protocol.h"

namespace {

using nlohmann::json;

struct Command {
  Command(std::string label, std::string what, std::vector<std::string> argv,
          std::string input = {}, std::set<int> exitCodes = {0})
      : label(std::move(label)),
        what(std::move(what)),
        argv(std::move(argv)),
        input(std::move(input)),
        exitCodes(std::move(exitCodes)) {}

  std::string label;
  std::string what;
  std::vector<std::string> argv;
  std::string input;        // written to the command's standard input
  std::set<int> exitCodes;  // the exit codes of a run that did its work
};

struct Sample {
  double wallMs = 0;
  double cpuMs = 0;
  long maxRssKiB = 0;
};

struct Outcome {
  bool ran = false;
  int exitCode = -1;
  Sample sample;
  std::string output;
  std::string errors;  // the first of what it wrote to standard error, when kept
};

// The small process that starts every command (see spawn_measured.cpp), reached through two pipes.
class Spawner {
 public:
  bool start(const std::string& program) {
    int request[2];
    int answer[2];
    if (::pipe2(request, O_CLOEXEC) != 0 || ::pipe2(answer, O_CLOEXEC) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::dup2(request[0], 0);
      ::dup2(answer[1], 1);
      ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      std::fprintf(stderr, "side_by_side: cannot run %s: %s\n", program.c_str(), strerror(errno));
      ::_exit(127);
    }
    ::close(request[0]);
    ::close(answer[1]);
    to_ = request[1];
    from_ = answer[0];
    return true;
  }

  ~Spawner() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  std::optional<bench::Answer> run(const Command& command, const std::string& outPath,
                                   const std::string& errPath) {
    std::string blob;
    for (const std::string* text : {&outPath, &errPath, &command.input}) {
      blob += *text;
      blob += '\0';
    }
    for (const std::string& arg : command.argv) {
      blob += arg;
      blob += '\0';
    }
    const std::uint64_t size = blob.size();
    bench::Answer answer;
    if (!bench::writeAll(to_, &size, sizeof size) ||
        !bench::writeAll(to_, blob.data(), blob.size()) ||
        !bench::readAll(from_, &answer, sizeof answer)) {
      return std::nullopt;
    }
    return answer;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
};

std::string fileText(const std::string& path, std::size_t limit) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Runs command once. Its output and the start of its errors are kept when keep is set, in files
// that are removed again; else both go to /dev/null.
Outcome runOnce(Spawner& spawner, const Command& command, bool keep) {
  Outcome outcome;
  std::string outPath;
  std::string errPath;
  if (keep) {
    const char* tmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    for (std::string* path : {&outPath, &errPath}) {
      *path = std::string(tmp) + "/side_by_side.XXXXXX";
      const int fd = ::mkstemp(path->data());
      if (fd < 0) return outcome;
      ::close(fd);
    }
  }
  const std::optional<bench::Answer> answer = spawner.run(command, outPath, errPath);
  if (keep) {
    outcome.output = fileText(outPath, std::string::npos);
    outcome.errors = fileText(errPath, 512);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
  }
  if (!answer) return outcome;
  outcome.ran = answer->ran != 0;
  outcome.exitCode = answer->exitCode;
  outcome.sample = {answer->wallMs, answer->cpuMs, static_cast<long>(answer->maxRssKiB)};
  return outcome;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

std::vector<std::string> strings(const json& array) {
  std::vector<std::string> out;
  for (const json& s : array) out.push_back(s.get<std::string>());
  return out;
}

// The reason the first run's answer is wrong, or none when it is right.
std::optional<std::string> wrongAnswer(std::string label, const std::string& output,
                                       const json& volume) {
  if (label == "d" || label == "s") label = label == "d" ? "D" : "S";
  try {
    const std::vector<std::string> out = lines(output);
    if (label == "D") {
      if (out.size() != 2) return "expected one answer for enter and one for quit";
      const json enter = json::parse(out[0]);
      std::vector<std::string> folders = strings(enter.at("folders"));
      std::sort(folders.begin(), folders.end());
      if (enter.at("cmd") != "enter" || folders != strings(volume.at("discovery"))) {
        return "enter listed " + enter.at("folders").dump();
      }
    } else if (label == "S") {
      const json scan = json::parse(output);
      std::vector<std::string> folders;
      for (const json& i : scan.at("installations")) {
        folders.push_back(i.at("folder").get<std::string>());
      }
      if (folders != strings(volume.at("scan"))) return "scan listed " + json(folders).dump();
    } else if (label == "W" || label == "F") {
      if (static_cast<long>(out.size()) != volume.at("bundles").get<long>()) {
        return label + " printed " + std::to_string(out.size()) + " bundles";
      }
    } else if (label == "G") {
      if (static_cast<long>(out.size()) != volume.at("targetTextPlists").get<long>()) {
        return "grep listed " + std::to_string(out.size()) + " files";
      }
    }
  } catch (const json::exception& e) {
    return std::string("unreadable answer: ") + e.what();
  }
  return std::nullopt;
}

// Empties the page cache, the dentry and the inode caches, as after a boot.
bool dropCaches() {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::write(fd, "3", 1) == 1;
  ::close(fd);
  return done;
}

struct Stats {
  double median = 0, min = 0, max = 0;
};

Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.front(), values.back()};
}

struct VolumeResult {
  std::string size;
  long entries = 0;
  long bundles = 0;
  std::vector<std::string> labels;
  std::vector<std::string> whats;
  std::vector<std::vector<Sample>> samples;  // per command

  bool has(const std::string& label) const { return index(label) < labels.size(); }
  Stats wall(const std::string& label) const { return stats(column(label, &Sample::wallMs)); }
  Stats cpu(const std::string& label) const { return stats(column(label, &Sample::cpuMs)); }
  double peakMiB(const std::string& label) const {
    long peak = 0;
    for (const Sample& s : samples[index(label)]) peak = std::max(peak, s.maxRssKiB);
    return peak / 1024.0;
  }

 private:
  std::size_t index(const std::string& label) const {
    return std::find(labels.begin(), labels.end(), label) - labels.begin();
  }
  std::vector<double> column(const std::string& label, double Sample::*field) const {
    std::vector<double> out;
    for (const Sample& s : samples[index(label)]) out.push_back(s.*field);
    return out;
  }
};

std::string thousands(long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::optional<VolumeResult> measure(Spawner& spawner, const std::string& dir,
                                    const std::string& installpane, int runs,
                                    const std::string& only, const std::string& compare,
                                    bool cold) {
  std::ifstream file(dir + "/volume.json");
  json volume = json::parse(file, nullptr, false);
  if (volume.is_discarded()) {
    std::fprintf(stderr, "side_by_side: %s/volume.json is missing or unreadable\n", dir.c_str());
    return std::nullopt;
  }
  const std::string root = volume.at("volume");
  std::vector<Command> commands = {
      {"D",
       "discovery: `installpane run --ui script`, `enter`, `quit`",
       {installpane, "run", "--ui", "script", "--target", root, "--search-root", root},
       // Quitting before the summary is a cancellation (3); builds from before that say 0.
       "enter\nquit\n",
       {0, 3}},
      {"W", "walk: `find VOLUME -name '*.app' -prune`", {"find", root, "-name", "*.app", "-prune"}},
      // grep -l fails for a batch with no match, and find passes that on.
      {"G",
       "grep: `find VOLUME -name Info.plist -exec grep -l com.adobe.InDesign {} +`",
       {"find", root, "-name", "Info.plist", "-exec", "grep", "-l", "com.adobe.InDesign", "{}",
        "+"},
       "",
       {0, 1}},
      {"S",
       "scan: `installpane scan VOLUME/Applications --depth 1`",
       {installpane, "scan", root + "/Applications", "--depth", "1"}},
      {"R", "read: `cat` of every Info.plist and PkgInfo the scan reads", {"cat"}},
      {"F",
       "parallel walk: `fdfind -u --prune -g '*.app' VOLUME`",
       {"fdfind", "-u", "--prune", "-g", "*.app", root}},
  };
  for (const json& path : volume.at("scanReads")) commands[4].argv.push_back(path);
  std::erase_if(commands,
                [&](const Command& c) { return only.find(c.label) == std::string::npos; });
  // Another build's D and S, as d and s, in the same rounds: a change measured against its base.
  if (!compare.empty()) {
    const std::size_t count = commands.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (commands[i].label != "D" && commands[i].label != "S") continue;
      Command other = commands[i];
      other.label = commands[i].label == "D" ? "d" : "s";
      other.what += ", by " + compare;
      other.argv[0] = compare;
      commands.push_back(std::move(other));
    }
  }

  VolumeResult result;
  result.size = volume.at("size");
  result.entries = volume.at("entries");
  result.bundles = volume.at("bundles");
  for (const Command& c : commands) {
    result.labels.push_back(c.label);
    result.whats.push_back(c.what);
  }
  result.samples.resize(commands.size());

  bool wrong = false;
  for (const Command& c : commands) {
    const Outcome o = runOnce(spawner, c, true);
    std::optional<std::string> why;
    if (!o.ran || !c.exitCodes.count(o.exitCode)) {
      why = "exit code " + std::to_string(o.exitCode);
    } else {
      why = wrongAnswer(c.label, o.output, volume);
    }
    if (why) {
      std::fprintf(stderr, "side_by_side: %s on %s: %s\n%s", c.label.c_str(), result.size.c_str(),
                   why->c_str(), o.errors.c_str());
      wrong = true;
    }
  }
  if (wrong) return std::nullopt;

  for (int round = 0; round < runs; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (cold && !dropCaches()) {
        std::fprintf(stderr, "side_by_side: the page cache could not be dropped\n");
        return std::nullopt;
      }
      const Outcome o = runOnce(spawner, commands[i], false);
      if (!o.ran || !commands[i].exitCodes.count(o.exitCode)) {
        std::fprintf(stderr, "side_by_side: %s on %s: exit code %d\n", commands[i].label.c_str(),
                     result.size.c_str(), o.exitCode);
        return std::nullopt;
      }
      result.samples[i].push_back(o.sample);
    }
  }
  return result;
}

int usage() {
  std::fprintf(stderr,
               "usage: side_by_side --installpane PATH [--compare PATH] [--runs N] [--only LABELS] "
               "[--cold] DIR...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string installpane;
  int runs = 7;
  std::string only = "DWGSR";
  std::string compare;
  bool cold = false;
  std::vector<std::string> dirs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--installpane" && i + 1 < argc) {
      installpane = argv[++i];
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return usage();
    } else if (arg == "--compare" && i + 1 < argc) {
      compare = argv[++i];
    } else if (arg == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (arg == "--cold") {
      cold = true;
    } else if (!arg.empty() && arg[0] != '-') {
      dirs.push_back(arg);
    } else {
      return usage();
    }
  }
  if (installpane.empty() || dirs.empty()) return usage();
  // Cold figures come only from a cache that was really dropped; none is better than a warm one.
  if (cold && !dropCaches()) {
    std::printf(
        "cold: the page cache cannot be dropped here (it needs root and a writable "
        "/proc/sys/vm/drop_caches), so there are no cold figures\n");
    return 3;
  }

  // spawn_measured is built beside this program.
  std::string spawnerPath = "spawn_measured";
  if (char* self = ::realpath("/proc/self/exe", nullptr)) {
    const std::string path = self;
    std::free(self);
    spawnerPath = path.substr(0, path.rfind('/') + 1) + spawnerPath;
  }
  Spawner spawner;
  if (!spawner.start(spawnerPath)) {
    std::fprintf(stderr, "side_by_side: cannot start %s\n", spawnerPath.c_str());
    return 1;
  }

  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  std::string order;
  for (const char label : std::string("DWGSRF")) {
    if (only.find(label) != std::string::npos) (order += ' ') += label;
  }
  if (!compare.empty()) order += " d s";
  std::printf("%d cores; %s; %d runs of each, alternating%s; wall-clock times in ms\n\n", cores,
              cold ? "cold page cache (dropped before every run)"
                   : "warm page cache (every command ran once, unmeasured, before timing)",
              runs, order.c_str());

  std::vector<VolumeResult> results;
  for (const std::string& dir : dirs) {
    std::optional<VolumeResult> r = measure(spawner, dir, installpane, runs, only, compare, cold);
    if (!r) return 1;
    std::printf("%s: %s entries, %s bundles\n\n", r->size.c_str(), thousands(r->entries).c_str(),
                thousands(r->bundles).c_str());
    std::printf("| | command | median | min–max | CPU median | peak RSS MiB |\n");
    std::printf("|---|---|---:|---:|---:|---:|\n");
    for (std::size_t i = 0; i < r->labels.size(); ++i) {
      const Stats w = r->wall(r->labels[i]);
      std::printf("| %s | %s | %s | %s–%s | %s | %s |\n", r->labels[i].c_str(), r->whats[i].c_str(),
                  fixed(w.median, 1).c_str(), fixed(w.min, 1).c_str(), fixed(w.max, 1).c_str(),
                  fixed(r->cpu(r->labels[i]).median, 1).c_str(),
                  fixed(r->peakMiB(r->labels[i]), 1).c_str());
    }
    std::printf("\n");
    std::fflush(stdout);
    results.push_back(std::move(*r));
  }

  // The targets hold on M; the other sizes show how the ratios move with the tree.
  std::printf("| | ");
  for (const VolumeResult& r : results) std::printf("%s | ", r.size.c_str());
  std::printf("target |\n|---|");
  for (std::size_t i = 0; i < results.size(); ++i) std::printf("---:|");
  std::printf("---|\n");
  auto row = [&](const char* name, auto value, const char* target) {
    std::printf("| %s | ", name);
    for (const VolumeResult& r : results) std::printf("%s | ", value(r).c_str());
    std::printf("%s |\n", target);
  };
  auto ratio = [](const char* a, const char* b) {
    return [=](const VolumeResult& r) {
      if (!r.has(a) || !r.has(b)) return std::string("–");
      return fixed(r.wall(a).median / r.wall(b).median, 2);
    };
  };
  auto peak = [](const char* label) {
    return [=](const VolumeResult& r) {
      return r.has(label) ? fixed(r.peakMiB(label), 1) : std::string("–");
    };
  };
  row("D/W", ratio("D", "W"), cold ? "" : "≤ 0.5 on M");
  row("D/F", ratio("D", "F"), cold ? "≤ 1.0 on M and L" : "");
  row("D/G", ratio("D", "G"), "");
  row("S/R", ratio("S", "R"), "≤ 1.5 on M");
  const bool compared =
      std::any_of(results.begin(), results.end(), [](const VolumeResult& r) { return r.has("d"); });
  if (compared) {
    row("d/W, the other build", ratio("d", "W"), "");
    row("s/R, the other build", ratio("s", "R"), "");
  }
  row("peak RSS of D, MiB", peak("D"), "≤ 16 on M and L");
  row("peak RSS of S, MiB", peak("S"), "");
  std::printf("\n");

  for (std::size_t i = 1; i < results.size(); ++i) {
    const VolumeResult& a = results[i - 1];
    const VolumeResult& b = results[i];
    // C is no step in the growth of the tree: it holds results, not entries.
    if (!a.has("D") || !b.has("D") || a.size == "C" || b.size == "C") continue;
    const double time = b.wall("D").median / a.wall("D").median;
    const double cpu = b.cpu("D").median / a.cpu("D").median;
    const double entries = static_cast<double>(b.entries) / a.entries;
    // The CPU time does not depend on how busy the other cores are, as a threaded walk's time does.
    std::printf(
        "D from %s to %s: time ×%s for entries ×%s, %s the growth of entries "
        "(target ≤ 1.2 from M to L); CPU time ×%s, %s\n",
        a.size.c_str(), b.size.c_str(), fixed(time, 2).c_str(), fixed(entries, 2).c_str(),
        (fixed(time / entries, 2) + "×").c_str(), fixed(cpu, 2).c_str(),
        (fixed(cpu / entries, 2) + "×").c_str());
  }

  // The verdict on each target whose volumes were measured.
  auto find = [&](const char* size) -> const VolumeResult* {
    for (const VolumeResult& r : results) {
      if (r.size == size) return &r;
    }
    return nullptr;
  };
  const VolumeResult* m = find("M");
  const VolumeResult* l = find("L");
  const VolumeResult* c = find("C");
  auto verdict = [](const char* what, double value, double limit, int decimals) {
    std::printf("- %s: %s, target ≤ %s: %s\n", what, fixed(value, decimals).c_str(),
                fixed(limit, decimals).c_str(), value <= limit ? "met" : "MISSED");
  };
  std::printf("\n");
  if (m && m->has("D") && m->has("W") && !cold) {
    verdict("D/W on M", m->wall("D").median / m->wall("W").median, 0.5, 2);
  }
  for (const VolumeResult* r : {m, l}) {
    if (r && r->has("D") && r->has("F") && cold) {
      verdict(("D/F cold on " + r->size).c_str(), r->wall("D").median / r->wall("F").median, 1.0,
              2);
    }
  }
  // Memory bounded by the tree's shape: a million subfolders cost D no more than find.
  const VolumeResult* wide = find("wide");
  if (wide && wide->has("D") && wide->has("W")) {
    verdict("peak RSS of D over find's on wide", wide->peakMiB("D") / wide->peakMiB("W"), 1.0, 2);
  }
  if (m && m->has("S") && m->has("R")) {
    verdict("S/R on M", m->wall("S").median / m->wall("R").median, 1.5, 2);
  }
  for (const VolumeResult* r : {m, l}) {
    if (r && r->has("D") && !cold) {
      verdict(("peak RSS of D on " + r->size + ", MiB").c_str(), r->peakMiB("D"), 16, 1);
    }
  }
  if (c && c->has("D")) verdict("D on C, 10,000 results, ms", c->wall("D").median, 500, 1);
  if (m && l && m->has("D") && l->has("D")) {
    const double time = l->wall("D").median / m->wall("D").median;
    const double entries = static_cast<double>(l->entries) / m->entries;
    verdict("growth of D from M to L over the growth of entries", time / entries, 1.2, 2);
  }
  return 0;
}
