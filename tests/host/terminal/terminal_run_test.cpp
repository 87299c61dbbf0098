// The terminal wizard driven through a pseudo-terminal, as a person at a terminal drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "host/terminal/terminal_text.h"
#include "tests/host/installpane_process.h"
#include "tests/host/script_run.h"
#include "tests/support/entry_facts.h"
#include "tests/support/hostile_lists.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

std::vector<std::string> screenRows(const std::string& output, std::size_t columns);
namespace profile = tests::profile;

// Wide enough that no path under any TMPDIR is elided, for the tests that look for whole paths;
// the tests of elision and wrapping give their own width.
constexpr unsigned short kWideTerminal = 1024;

// How the child's standard streams lead to the terminal, besides the one it runs on.
struct Wiring {
  bool outputIntoPipe = false;  // standard output a pipe, as in installpane demo | cat
  bool inputReadOnly = false;   // standard input the terminal opened again for reading only
  std::optional<uid_t> user;    // run as this user, in the group nogroup
};

class TerminalSession {
 public:
  // The child speaks English unless environment names a language: the caller's own locale
  // variables are dropped.
  explicit TerminalSession(const std::vector<std::string>& args,
                           unsigned short columns = kWideTerminal,
                           const std::vector<std::pair<std::string, std::string>>& environment = {},
                           unsigned short rows = 40, const Wiring& wiring = {}) {
    std::vector<std::string> argv{INSTALLPANE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    int output[2] = {-1, -1};
    if (wiring.outputIntoPipe && ::pipe2(output, O_CLOEXEC) != 0) return;
    child_ = ::forkpty(&terminal_, nullptr, nullptr, &size);
    if (child_ == 0) {
      std::vector<char*> pointers;
      for (std::string& arg : argv) pointers.push_back(arg.data());
      pointers.push_back(nullptr);
      ::setenv("TERM", "xterm", 1);
      ::setenv("NO_COLOR", "1", 1);
      for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) ::unsetenv(name);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      // The log file goes into a folder of the session's, never into the real home folder.
      ::setenv("XDG_STATE_HOME", state_.root().c_str(), 1);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      if (wiring.inputReadOnly) {
        const int input = ::open(::ttyname(STDIN_FILENO), O_RDONLY | O_NOCTTY);
        if (input < 0 || ::dup2(input, STDIN_FILENO) != STDIN_FILENO) ::_exit(126);
        ::close(input);
      }
      if (wiring.outputIntoPipe && ::dup2(output[1], STDOUT_FILENO) != STDOUT_FILENO) ::_exit(126);
      if (wiring.user && !process_run::becomeUser(*wiring.user)) ::_exit(126);
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
    if (wiring.outputIntoPipe) {
      ::close(output[1]);
      piped_ = output[0];
    }
  }
  ~TerminalSession() {
    if (child_ > 0 && !ended_) process_run::awaitEnd(child_, std::chrono::milliseconds(0));
    if (terminal_ >= 0) ::close(terminal_);
    if (piped_ >= 0) ::close(piped_);
  }

  // Reads until the output so far holds text; false after a few seconds without it.
  bool waitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (output_.find(text, seen_) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd fd{terminal_, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
    seen_ = output_.find(text, seen_) + text.size();
    return true;
  }
  // Reads until what the output so far leaves on a terminal of columns holds text, its rows
  // joined, so that a line the line editor broke at the edge counts whole; false after a few
  // seconds without it.
  bool waitForShown(const std::string& text, std::size_t columns);
  // Reads until the child has closed the terminal, after it ended.
  void readToEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{terminal_, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
      if (got <= 0) return;
      output_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // The terminal takes a new width, as when its window is resized; the program is told by SIGWINCH.
  void resize(unsigned short columns, unsigned short rows = 40) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ASSERT_EQ(::ioctl(terminal_, TIOCSWINSZ, &size), 0);
  }
  // The lines of output from where the last waitFor began its search up to what it found.
  std::vector<std::string> linesBefore(const std::string& text) const {
    const std::size_t end = output_.rfind(text);
    const std::size_t start = output_.rfind("\n== ", end);
    std::vector<std::string> lines;
    std::istringstream in(output_.substr(start == std::string::npos ? 0 : start, end));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  void type(const std::string& keys) {
    ASSERT_EQ(::write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // -1 when it did not exit by itself within the limit.
  int exitCode() {
    if (child_ > 0 && !ended_) {
      exitCode_ = process_run::awaitEnd(child_, std::chrono::seconds(20)).exitCode;
      ended_ = true;
    }
    return exitCode_;
  }
  const std::string& output() const { return output_; }
  // What the child wrote into the pipe of its standard output, once it has ended.
  std::string piped() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; piped_ >= 0 && (got = ::read(piped_, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }
  // Where the wizard keeps its log by default.
  std::string logFile() const { return state_.path("installpane/installpane.log"); }
  const tests::BundleTree& state() const { return state_; }
  void signal(int number) const { ::kill(child_, number); }
  // Everything the child shows from the start, as rows of the terminal of columns.
  std::vector<std::string> screen(std::size_t columns) const;

 private:
  tests::BundleTree state_;
  pid_t child_ = -1;
  int terminal_ = -1;
  int piped_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

bool TerminalSession::waitForShown(const std::string& text, std::size_t columns) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::string joined;
    for (const std::string& row : screenRows(output_, columns)) joined += row;
    if (joined.find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd fd{terminal_, POLLIN, 0};
    if (::poll(&fd, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(terminal_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(got));
  }
}

class TerminalWizard : public ScriptRun {
 protected:
  // A search that takes a while on any machine: a chain of folders, each inside the one before,
  // which the walk can only read one after the other (about 0.1 s). Not deeper: removing the
  // tree holds a descriptor for each level, and an ordinary user may hold 1024.
  void slowSearch() {
    tree.folder("search/deep");
    int folder = ::open(tree.path("search/deep").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < 800 && folder >= 0; ++depth) {
      ASSERT_EQ(::mkdirat(folder, "d", 0755), 0);
      const int inner = ::openat(folder, "d", O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      folder = inner;
    }
    ASSERT_GE(folder, 0);
    ::close(folder);
  }
  // From the introduction on to the pane once it lists one entry, then Browse with keys.
  static void browseFromThePane(TerminalSession& session, const std::string& keys = "b\r") {
    ASSERT_TRUE(session.waitFor("c continue")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
    session.type(keys);
    ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  }
};

// The rows a terminal of columns shows for output, kept from its first row on: text, line breaks,
// carriage returns, the cursor moved up, and lines and the screen erased, as the wizard and its
// line editor write them. A line longer than the width goes on in the next row, as a terminal's.
std::vector<std::string> screenRows(const std::string& output, std::size_t columns) {
  std::vector<std::vector<std::string>> rows(1);  // the characters of each row, by column
  std::size_t row = 0;
  std::size_t column = 0;
  const auto at = [&](std::size_t r) -> std::vector<std::string>& {
    if (rows.size() <= r) rows.resize(r + 1);
    return rows[r];
  };
  for (std::size_t i = 0; i < output.size();) {
    const unsigned char c = static_cast<unsigned char>(output[i]);
    if (c == 0x1b && i + 1 < output.size() && output[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < output.size() && !std::isalpha(static_cast<unsigned char>(output[end]))) ++end;
      if (end == output.size()) break;
      const std::string parameter = output.substr(i + 2, end - i - 2);
      const std::size_t count =
          !parameter.empty() && std::isdigit(static_cast<unsigned char>(parameter[0]))
              ? std::stoul(parameter)
              : 1;
      switch (output[end]) {
        case 'A':
          row = row > count ? row - count : 0;
          break;
        case 'B':
          row += count;
          break;
        case 'C':
          column += count;
          break;
        case 'D':
          column = column > count ? column - count : 0;
          break;
        case 'K':
          if (at(row).size() > column) at(row).resize(column);
          break;
        case 'J':
          if (at(row).size() > column) at(row).resize(column);
          rows.resize(row + 1);
          break;
        default:
          break;
      }
      i = end + 1;
      continue;
    }
    if (c == 0x1b) {
      i += 2;
      continue;
    }
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      at(++row);
    } else if (c == '\b') {
      column = column > 0 ? column - 1 : 0;
    } else if (c >= 0x20) {
      std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const std::string character = output.substr(i, length);
      const std::size_t width = host::displayWidth(character);
      if (width > 0 && column + width > columns) {
        at(++row);
        column = 0;
      }
      std::vector<std::string>& cells = at(row);
      if (width == 0 && column > 0) {
        cells[column - 1] += character;
      } else if (width > 0) {
        if (cells.size() < column + width) cells.resize(column + width, " ");
        cells[column] = character;
        if (width == 2) cells[column + 1] = "";
        column += width;
      }
      i += length;
      continue;
    }
    ++i;
  }
  std::vector<std::string> shown;
  for (const auto& cells : rows) {
    std::string line;
    for (const std::string& cell : cells) line += cell;
    shown.push_back(line);
  }
  return shown;
}

std::vector<std::string> TerminalSession::screen(std::size_t columns) const {
  return screenRows(output_, columns);
}

// The label of a summary row with the padding that lines its values up in English.
std::string summaryLabel(const std::string& label) {
  constexpr std::size_t kWidest = std::string_view("Checked by resolve:").size();
  return label + std::string(kWidest + 1 - label.size(), ' ');
}

// Whether path is in text whole, or broken only after its slashes: a line break in it follows one.
bool brokenOnlyAfterSlashes(const std::string& text, const std::string& path) {
  for (std::size_t start = text.find(path.substr(0, 1)); start != std::string::npos;
       start = text.find(path.substr(0, 1), start + 1)) {
    std::size_t at = start;
    std::size_t matched = 0;
    while (matched < path.size() && at < text.size()) {
      if (text[at] == '\n' && matched > 0 && path[matched - 1] == '/') {
        ++at;
      } else if (text[at] == path[matched]) {
        ++at, ++matched;
      } else {
        break;
      }
    }
    if (matched == path.size()) return true;
  }
  return false;
}

// While the pane's step waits for the search, the progress is the prompt: each time it changes it
// is drawn over the one before, and when the list comes it gives way to the step, with nothing of
// it left on the screen.
TEST_F(TerminalWizard, TheSearchProgressIsDrawnAgainInPlaceAndLeavesNothingBehind) {
  tree.bundle("search/A/InDesign.app");
  for (int i = 0; i < 300; ++i)
    tree.folder("search/filler/" + std::to_string(i % 20) + "/" + std::to_string(i));
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 60);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("looked at > ")) << session.output();
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  const std::string& output = session.output();

  std::vector<std::size_t> drawn;
  for (std::size_t at = output.find("looked at > "); at != std::string::npos;
       at = output.find("looked at > ", at + 1))
    drawn.push_back(at);
  for (std::size_t i = 1; i < drawn.size(); ++i) {
    const std::string between = output.substr(drawn[i - 1], drawn[i] - drawn[i - 1]);
    EXPECT_EQ(between.find('\n'), std::string::npos) << ::testing::PrintToString(between);
    EXPECT_NE(between.find("\r\x1b[J"), std::string::npos) << ::testing::PrintToString(between);
  }
  const std::vector<std::string> rows = screenRows(output, 60);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.find("looked at"), std::string::npos) << row;
    EXPECT_EQ(row.find("Searching"), std::string::npos) << row;
  }
  // The list took the place of the search's step: the step is on the screen once.
  EXPECT_EQ(
      std::ranges::count_if(rows, [](const auto& row) { return row.starts_with("== Choose"); }), 1)
      << output;
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows.back(), "> ");
  EXPECT_TRUE(std::ranges::any_of(rows, [](const auto& row) {
    return row.starts_with("1 choose");
  })) << output;
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// A long list shows a page at a time, whatever key is typed, and the chosen entry stays in sight.
TEST_F(TerminalWizard, ALongListShowsAPageAtATimeAndTheChosenEntryOnEach) {
  constexpr int kCopies = 120;
  constexpr unsigned short kRows = 20;
  for (int i = 0; i < kCopies; ++i)
    tree.bundle("search/" + std::to_string(1000 + i) + "/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80, {},
                          kRows);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1-120 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  // What one key shows: the page's first and last entries and the chosen one.
  struct Page {
    int first = 0;
    int last = 0;
    int chosen = 0;
  };
  const auto typed = [&](const std::string& keys) {
    const std::size_t from = session.output().size();
    session.type(keys);
    EXPECT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    const std::string shown = session.output().substr(from);
    EXPECT_LE(std::count(shown.begin(), shown.end(), '\n'), kRows) << shown;
    Page page;
    std::vector<int> listed;
    std::istringstream lines(shown);
    for (std::string line; std::getline(lines, line);) {
      int number = 0;
      if (std::sscanf(line.c_str(), "  Entries %d to %d of 120", &page.first, &page.last) == 2)
        continue;
      if (line.find(") " + profile::name()) == std::string::npos) continue;
      EXPECT_EQ(std::sscanf(line.c_str() + 2, "%d)", &number), 1) << line;
      if (line.starts_with("> ")) page.chosen = number;
      if (!line.starts_with("> ") || listed.empty() || number > listed.back())
        listed.push_back(number);
    }
    // The chosen entry is on top when its page is another; the page's entries follow in order.
    std::vector<int> expected;
    if (page.chosen < page.first || page.chosen > page.last) expected.push_back(page.chosen);
    for (int n = page.first; n <= page.last; ++n) expected.push_back(n);
    EXPECT_EQ(listed, expected) << shown;
    EXPECT_GE(page.first, 1) << shown;
    EXPECT_LT(page.last - page.first + 1, kRows) << shown;
    return page;
  };
  // p on the first page keeps it.
  const Page first = typed("p\r");
  EXPECT_EQ(first.first, 1);
  EXPECT_EQ(first.chosen, 1);
  const Page next = typed("n\r");
  EXPECT_EQ(next.first, first.last + 1);
  EXPECT_EQ(next.chosen, 1);
  const Page third = typed("n\r");
  EXPECT_EQ(third.first, next.last + 1);
  EXPECT_EQ(typed("p\r").first, next.first);
  const Page chosen = typed("45\r");
  EXPECT_EQ(chosen.chosen, 45);
  EXPECT_LE(chosen.first, 45);
  EXPECT_GE(chosen.last, 45);
  const Page before = typed("p\r");
  EXPECT_EQ(before.last, chosen.first - 1);
  EXPECT_EQ(before.chosen, 45);
  // The last page ends with the list; a further n keeps it.
  Page last = before;
  for (int turns = 0; last.last < kCopies && turns < kCopies; ++turns) last = typed("n\r");
  EXPECT_EQ(last.last, kCopies);
  EXPECT_EQ(typed("n\r").first, last.first);
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// The first hand-off logs a line; at a terminal it goes into the log file, which the summary names,
// unless --log chooses standard error (the screen) or a file of its own.
TEST_F(TerminalWizard, TheLogsLinesGoWhereTheSummarySaysAndNotOntoTheScreen) {
  tree.bundle("search/A/InDesign.app");
  const std::string chosen = tree.path("chosen.log");
  const struct {
    std::vector<std::string> log;
    bool onScreen;
  } cases[] = {{{}, false}, {{"--log", "-"}, true}, {{"--log", chosen}, false}};
  // The run log's own case, a file that cannot be opened, is TheLogThatCannotBeOpenedIsOneNotice.
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.log));
    // A volume of its own, where the hand-off is a first one.
    const std::string target = "volume" + std::to_string(run++);
    tree.folder(target + "/Applications");
    std::vector<std::string> args{"run", "--target", tree.path(target), "--search-root",
                                  searchRoot()};
    args.insert(args.end(), c.log.begin(), c.log.end());
    // Each log file is new: the session's state folder is its own, and the chosen file is taken
    // away before the run can open it, never from under it.
    if (!c.log.empty() && !c.onScreen) std::filesystem::remove(chosen);
    TerminalSession session(args);
    const std::string file = c.log.empty() ? session.logFile() : c.onScreen ? "" : chosen;
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("Log file:")) << session.output();
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    EXPECT_NE(
        session.output().find(summaryLabel("Log file:") +
                              (file.empty() ? std::string("(standard error)") : file) + "\r\n"),
        std::string::npos)
        << session.output();
    session.type("c\r");
    EXPECT_EQ(session.exitCode(), 0);
    const std::string stamp = "installpane[";
    EXPECT_EQ(session.output().find(stamp) != std::string::npos, c.onScreen) << session.output();
    if (!file.empty()) {
      std::ifstream in(file);
      std::stringstream logged;
      logged << in.rdbuf();
      EXPECT_NE(logged.str().find(stamp), std::string::npos) << logged.str();
    }
  }
}

// When the log file cannot be opened, its lines are not written onto the screen amid a step: the
// wizard shows them as one notice of its own, and the summary says so.
TEST_F(TerminalWizard, TheLogThatCannotBeOpenedIsOneNotice) {
  tree.bundle("search/A/InDesign.app").file("not a folder", "");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80,
                          {{"XDG_STATE_HOME", tree.path("not a folder")}});
  ASSERT_TRUE(session.waitFor("its lines are shown on the screen")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  const std::string& output = session.output();
  // Between the pane's step left and the summary: the notice, one block, with the line unstamped.
  const std::size_t left = output.rfind("> c\r\n");
  const std::size_t summary = output.find("== Summary");
  ASSERT_NE(summary, std::string::npos) << output;
  EXPECT_EQ(output.substr(left, summary - left),
            "> c\r\n\r\nLog (its file could not be opened):\r\n  unlink zaRivudu failed\r\n\r\n")
      << output;
  EXPECT_EQ(output.find("installpane["), std::string::npos) << output;
  EXPECT_NE(output.find(summaryLabel("Log file:") + "(none: its lines are shown on the screen)"),
            std::string::npos)
      << output;
  session.type("c\r");
  EXPECT_EQ(session.exitCode(), 0);
}

TEST_F(TerminalWizard, ChoosesBrowsesAndContinuesToTheSummary) {
  tree.bundle("search/A/InDesign.app")
      .bundle("search/B/InDesign.app")
      .bundle("other/Plain.app", {.identifier = "x.y"});
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});

  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  // The pane's step is shown again with its entries when the search has gathered.
  ASSERT_TRUE(session.waitFor("2) " + profile::name() + " (1) — " + tree.path("search/B")))
      << session.output();
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("2\r");
  ASSERT_TRUE(session.waitFor("Folder: " + tree.path("search/B"))) << session.output();
  session.type("b\r");
  ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  session.type(tree.path("other/Plain.app") + "\r");
  ASSERT_TRUE(session.waitFor(paneText("Error"))) << session.output();
  ASSERT_TRUE(session.waitFor("[ OK ]")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor(summaryLabel("Points to:") + tree.path("search/B")))
      << session.output();
  ASSERT_TRUE(session.waitFor("Checked by resolve: trusted")) << session.output();
  session.type("c\r");
  EXPECT_EQ(session.exitCode(), 0);
}

// A folder named to erase the entry above it and write its own text there, and one holding a
// right-to-left override, a one-byte CSI and a stray byte: each is shown escaped, in its place,
// and the lines keep to the terminal's width.
TEST_F(TerminalWizard, NamesThatWouldActOnTheTerminalAreShownEscaped) {
  const std::string erasing = "x\r\x1b[2K  (no other copy found)\x1b[8m";
  const std::string reordering =
      "y\xe2\x80\xae"
      "ppa.\xc2\x9b"
      "2J\xff";
  tree.bundle("search/" + erasing + "/InDesign.app")
      .bundle("search/" + reordering + "/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  const std::string shownErasing = "x\\r\\033[2K  (no other copy found)\\033[8m";
  const std::string shownReordering = "y\\u202eppa.\\u009b2J\\377";
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  const std::vector<std::string> lines = session.linesBefore("1-2 choose");
  std::size_t listed = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(host::displayWidth(line), kWideTerminal) << line;
    for (const std::string& name : {shownErasing, shownReordering}) {
      if (line.find(" — " + tree.path("search/") + name) != std::string::npos) ++listed;
    }
  }
  EXPECT_EQ(listed, 2u) << session.output();

  session.type("1\r");
  ASSERT_TRUE(session.waitFor("Folder: ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("Checked by resolve:")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("The installation goes on with ")) << session.output();
  EXPECT_EQ(session.exitCode(), 0);

  const std::string& output = session.output();
  for (const std::string& raw :
       {std::string("\x1b[2K"), std::string("\x1b[8m"), std::string("\xe2\x80\xae"),
        std::string("\xc2\x9b"), std::string("\xff"), std::string("x\r")}) {
    EXPECT_EQ(output.find(raw), std::string::npos) << ::testing::PrintToString(raw);
  }
  // The chosen folder, in the summary and the last line, is shown the same escaped way.
  const auto shownOnce = [&](const std::string& before, const std::string& after) {
    int found = 0;
    for (const std::string& name : {shownErasing, shownReordering}) {
      if (output.find(before + tree.path("search/") + name + after) != std::string::npos) ++found;
    }
    return found == 1;
  };
  EXPECT_TRUE(shownOnce(summaryLabel("Chosen folder:"), "\r\n")) << output;
  EXPECT_TRUE(shownOnce("The installation goes on with ", ".")) << output;
}

// The real folder and the five of the issue that look like it, each with a character that draws
// nothing at its end: each is listed apart from the others, and the one chosen is shown with that
// character escaped on the Folder: line, in the summary and in the last line.
TEST_F(TerminalWizard, NamesThatDifferOnlyInCharactersThatDrawNothingAreShownApart) {
  const std::string real = profile::folderName();
  // In the search's order, bytewise.
  const std::vector<std::pair<std::string, std::string>> names = {
      {real, real},
      {real + "\xc2\xad", real + "\\u00ad"},
      {real + "\xe2\x80\x8b", real + "\\u200b"},
      {real + "\xe2\x81\xa0", real + "\\u2060"},
      {real + "\xef\xbb\xbf", real + "\\ufeff"},
      {real + "\xf3\xa0\x80\xa0", real + "\\U000e0020"},
  };
  for (const auto& [name, shown] : names) tree.bundle("search/" + name + "/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1-6 choose")) << session.output();
  const std::vector<std::string> lines = session.linesBefore("1-6 choose");
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string entry = std::to_string(i + 1) + ") ";
    const std::string folder = " — " + searchRoot() + "/" + names[i].second;
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [&](const std::string& line) {
                                      return line.find(entry) == 2 && line.ends_with(folder);
                                    }),
              1)
        << names[i].second;
  }

  const std::string shown = searchRoot() + "/" + names[2].second;
  session.type("3\r");
  ASSERT_TRUE(session.waitFor("Folder: " + shown + "\r\n")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("Checked by resolve:")) << session.output();
  // The chosen folder, and where the link points.
  EXPECT_EQ(std::ranges::count_if(session.linesBefore("Checked by resolve:"),
                                  [&](const std::string& line) { return line.ends_with(shown); }),
            2)
      << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("The installation goes on with " + shown + ".")) << session.output();
  EXPECT_EQ(session.exitCode(), 0);
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_EQ(session.output().find(names[i].first), std::string::npos) << names[i].second;
  }
}

// A destination where no folder is is refused, and the user is asked again; a path with dots
// becomes the folder's own path.
TEST_F(TerminalWizard, AsksAgainForADestinationThatIsNoFolder) {
  tree.folder("other");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("d change the destination")) << session.output();
  session.type("d\r");
  ASSERT_TRUE(session.waitFor("Destination volume")) << session.output();
  session.type(tree.path("nowhere") + "\r");
  ASSERT_TRUE(session.waitFor(tree.path("nowhere") +
                              " cannot be the destination: there is no such folder."))
      << session.output();
  ASSERT_TRUE(session.waitFor("Destination volume")) << session.output();
  session.type(tree.path("volume/../other/.") + "\r");
  ASSERT_TRUE(session.waitFor("Destination: " + tree.path("other") + "\r")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// One stray Enter once re-targeted the installation at this computer's own volume.
TEST_F(TerminalWizard, TheRootVolumeIsTakenOnlyByNameAndConfirmed) {
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  const std::string kept = "Destination: " + volume() + "\r";
  const std::string root = "Destination: (none: the root volume)";
  ASSERT_TRUE(session.waitFor(kept)) << session.output();
  const struct {
    const char* answers;
    const std::string& destination;
  } cases[] = {
      {"\r", kept},         // an empty line keeps the destination
      {"none\rn\r", kept},  // no confirmation
      {"/\r\r", kept},      // the root folder by its path asks too
      {"none\ry\r", root},  // named and confirmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    session.type("d\r");
    ASSERT_TRUE(session.waitFor("Destination volume")) << session.output();
    session.type(c.answers);
    ASSERT_TRUE(session.waitFor(c.destination)) << session.output();
  }
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// Copies of one name are told apart by their folders, which share their start and differ at the
// end.
TEST_F(TerminalWizard, ShowsEachEntrysFolderElidedToTheWidthAndAgainOnResize) {
  tree.bundle("search/A long folder name for the first copy/InDesign.app")
      .bundle("search/A long folder name for the second copy/InDesign.app")
      .bundle("other/Plain.app", {.identifier = "x.y"});
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 60);
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();

  const auto entryLines = [&](std::size_t columns) {
    std::vector<std::string> entries;
    for (const std::string& line : session.linesBefore("1-2 choose")) {
      if (line.starts_with("> 1) ") || line.starts_with("  2) ")) {
        EXPECT_LE(host::displayWidth(line), columns) << line;
        entries.push_back(line);
      }
    }
    return entries;
  };
  std::vector<std::string> entries = entryLines(60);
  ASSERT_EQ(entries.size(), 2u) << session.output();
  EXPECT_TRUE(entries[0].starts_with("> 1) " + profile::name() + " — " + tree.root().substr(0, 5)));
  EXPECT_TRUE(entries[0].ends_with("first copy")) << entries[0];
  EXPECT_TRUE(entries[1].ends_with("second copy")) << entries[1];
  EXPECT_NE(entries[0].find("…"), std::string::npos);

  session.resize(44);
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  entries = entryLines(44);
  ASSERT_EQ(entries.size(), 2u) << session.output();
  EXPECT_TRUE(entries[1].ends_with("copy")) << entries[1];
  // An alert is framed to the new width too.
  session.type("b\r");
  // Wider than the terminal, the prompt is wrapped where the line editor chooses.
  ASSERT_TRUE(session.waitFor("Path of the application bundle")) << session.output();
  session.type(tree.path("other/Plain.app") + "\r");
  ASSERT_TRUE(session.waitFor("[ OK ]")) << session.output();
  int frameLines = 0;
  for (const std::string& line : session.linesBefore("[ OK ]")) {
    if (!line.starts_with("┌") && !line.starts_with("│")) continue;
    ++frameLines;
    EXPECT_LE(host::displayWidth(line), 44u) << line;
  }
  EXPECT_GE(frameLines, 3);
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// c while the search runs hands nothing off: it waits for the search, then shows the list with its
// selection in place of the search's step, with the keys typed meanwhile dropped, and asks again.
TEST_F(TerminalWizard, ContinueDuringTheSearchShowsTheListAndAsksAgain) {
  tree.bundle("search/A/InDesign.app").bundle("search/B/InDesign.app");
  slowSearch();
  constexpr unsigned short kColumns = kWideTerminal;
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, kColumns);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("looked at > ")) << session.output();
  // Held still while the keys come, so that they surely come while the search runs.
  session.signal(SIGSTOP);
  session.type("c\r2");
  session.signal(SIGCONT);
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  EXPECT_EQ(session.output().find("Checked by resolve:"), std::string::npos) << session.output();

  const std::vector<std::string> rows = session.screen(kColumns);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "> ") << session.output();
  EXPECT_TRUE(std::ranges::any_of(rows, [](const auto& row) {
    return row.starts_with("> 1) " + profile::name() + " — ");
  })) << session.output();
  // The list's step and nothing else below it. The last step drawn is the one to look at: the
  // SIGCONT that lets the program go on may reach libedit as a resize, and a resize draws the step
  // again below the old one.
  const auto last = std::ranges::find_if(
      rows.rbegin(), rows.rend(), [](const auto& row) { return row.starts_with("== Choose"); });
  ASSERT_NE(last, rows.rend()) << session.output();
  // Nowhere on the screen is the line typed into the search's step left behind.
  EXPECT_FALSE(std::ranges::any_of(rows, [](const auto& row) {
    return row.find("looked at > c") != std::string::npos;
  })) << session.output();
  for (auto row = std::prev(last.base()); row != rows.end(); ++row) {
    EXPECT_EQ(row->find("Searching"), std::string::npos) << *row;
    EXPECT_EQ(row->find("looked at"), std::string::npos) << *row;
    EXPECT_FALSE(row->starts_with("> c")) << *row;
  }
  EXPECT_EQ(session.output().find(paneText("ErrorNoAppSelected")), std::string::npos);

  session.type("c\r");
  ASSERT_TRUE(session.waitFor(summaryLabel("Points to:") + tree.path("search/A")))
      << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0) << "quit on the summary leaves the hand-off standing";
}

// A line begun while the search runs is gone when the list comes, in the line editor as well as
// in the terminal's queue: a 2 typed then, and Enter after the list is shown, choose nothing. The
// 2 was kept while the rest of the line was dropped, so that a c typed next read "2c".
TEST_F(TerminalWizard, ALineBegunDuringTheSearchIsGoneWhenTheListComes) {
  tree.bundle("search/A/InDesign.app").bundle("search/B/InDesign.app");
  slowSearch();
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()},
                          kWideTerminal);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("looked at")) << session.output();
  // Held still while the key comes, so that it surely reaches the line before the list does.
  session.signal(SIGSTOP);
  session.type("2");
  session.signal(SIGCONT);
  ASSERT_TRUE(session.waitFor(" > 2")) << session.output();
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  const std::vector<std::string> rows = session.screen(kWideTerminal);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "> ") << session.output();
  session.type("\r");
  session.type("c\r");
  ASSERT_TRUE(session.waitFor(summaryLabel("Points to:"))) << session.output();
  EXPECT_NE(session.output().find(summaryLabel("Points to:") + tree.path("search/A")),
            std::string::npos)
      << session.output();
  EXPECT_EQ(session.output().find("is not a key of this step"), std::string::npos)
      << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0);
}

// A redraw, by Ctrl-L or a resize, shows the step and the line being typed, never the one entered
// last: Enter on the empty line then runs nothing again, not even the c that left the
// introduction.
TEST_F(TerminalWizard, CtrlLAndAResizeDrawTheStepAndEnterRepeatsNothing) {
  tree.bundle("search/A/InDesign.app").bundle("search/B/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  // Entered last: the c on the introduction, then a choice.
  for (const std::string entered : {"", "2\r"}) {
    SCOPED_TRACE(::testing::PrintToString(entered));
    if (!entered.empty()) {
      session.type(entered);
      ASSERT_TRUE(session.waitFor("> 2) " + profile::name() + " (1) — ")) << session.output();
      ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    }
    session.type("\f");
    ASSERT_TRUE(session.waitFor("\x1b[H\x1b[2J")) << session.output();
    ASSERT_TRUE(session.waitFor("== Choose the " + profile::name() + " installation"))
        << session.output();
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.resize(60);
    ASSERT_TRUE(session.waitFor("== Choose the " + profile::name() + " installation"))
        << session.output();
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.type("\r");
    ASSERT_TRUE(session.waitFor("== Choose the " + profile::name() + " installation"))
        << session.output();
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.resize(80);
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  }
  // Nor what was typed and rubbed out again.
  session.type("x");
  ASSERT_TRUE(session.waitFor("x")) << session.output();
  session.type("\x7f");
  // libedit draws the line again, empty.
  ASSERT_TRUE(session.waitFor("\r> \x1b[K")) << session.output();
  session.resize(60);
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
  EXPECT_EQ(session.output().find("== Summary"), std::string::npos) << session.output();
  EXPECT_EQ(session.output().find("No entry"), std::string::npos) << session.output();
  EXPECT_EQ(session.output().find("not a key"), std::string::npos) << session.output();
  // What is being typed stays through a redraw, and is what Enter then runs.
  session.type("1");
  session.resize(70);
  ASSERT_TRUE(session.waitFor("q quit\r\n> 1")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("> 1) " + profile::name() + " — ")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// With its output piped (installpane run | tee log), the wizard draws on the terminal its keys come
// from, whether that is open for writing or must be opened again by its name, and the pipe gets
// nothing.
TEST_F(TerminalWizard, WithItsOutputPipedItDrawsOnTheTerminalOfItsInput) {
  tree.bundle("search/A/InDesign.app");
  for (const bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "input read-only" : "input read-write");
    TerminalSession session(
        {"run", "--target", volume(), "--search-root", searchRoot()}, kWideTerminal, {}, 40,
        {.outputIntoPipe = true, .inputReadOnly = readOnly, .user = std::nullopt});
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("Checked by resolve: trusted")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("The installation goes on with " + tree.path("search/A")))
        << session.output();
    EXPECT_EQ(session.exitCode(), 0) << session.output();
    EXPECT_EQ(session.piped(), "");
  }
}

// A terminal the wizard may read but not write is no screen: one line, exit 2, nothing drawn.
TEST_F(TerminalWizard, ATerminalItCannotDrawOnIsSaidInOneLine) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: a terminal of root's that nobody may only read";
  if (!process_run::runnableBy(INSTALLPANE_PATH, process_run::kNobody))
    GTEST_SKIP() << "nobody cannot run " << INSTALLPANE_PATH;
  TerminalSession session(
      {"run", "--target", volume(), "--search-root", searchRoot()}, 80, {}, 40,
      {.outputIntoPipe = true, .inputReadOnly = true, .user = process_run::kNobody});
  EXPECT_EQ(session.exitCode(), 2) << session.output();
  session.readToEnd();
  EXPECT_EQ(session.output(),
            "installpane run: --ui terminal cannot draw on the terminal of standard input "
            "(Permission denied)\r\n");
  EXPECT_EQ(session.piped(), "");
}

// A pane text of megabytes (the title, an alert's message) is drawn cut to a thousand characters,
// at once, so that a signal meanwhile is answered at once too. Laying out the whole of a title of
// one word of 4 MiB took over two minutes, and the run heard no signal meanwhile.
TEST_F(TerminalWizard, APaneTextOfMegabytesIsDrawnCutAndAtOnce) {
  const std::string bundle =
      (std::filesystem::path(INSTALLPANE_PATH).parent_path() / profile::bundleName()).string();
  for (const tests::HostileText& hostile : tests::hostilePaneTexts()) {
    for (const char* key : {"PaneTitle", "ErrorNoAppSelected"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      tests::BundleTree copies;
      const std::string copy = tests::paneBundleWith(bundle, copies.root(), key, hostile.text);
      const auto started = std::chrono::steady_clock::now();
      TerminalSession session(
          {"run", "--bundle", copy, "--target", volume(), "--search-root", searchRoot()}, 80,
          {{"LANGUAGE", "en"}});
      ASSERT_TRUE(session.waitFor("c continue")) << session.output().substr(0, 2000);
      session.type("c\r");
      ASSERT_TRUE(session.waitFor("g go back")) << session.output().substr(0, 2000);
      // Nothing is listed: once the search has shown it so, going on is refused with the alert.
      session.type("c\r");
      ASSERT_TRUE(session.waitFor("(no installation listed)")) << session.output().substr(0, 2000);
      session.type("c\r");
      ASSERT_TRUE(session.waitFor("Press Enter to continue.")) << session.output().substr(0, 2000);
      // A fraction of a second; the sanitizers and a loaded machine get their margin.
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
      EXPECT_NE(session.output().find("…"), std::string::npos);
      EXPECT_LT(session.output().size(), 64u * 1024) << "the text was drawn whole";
      session.signal(SIGTERM);
      EXPECT_EQ(session.exitCode(), 128 + SIGTERM);
    }
  }
}

TEST_F(TerminalWizard, BrowseCompletesAcrossSpacesFromTheApplicationsFolder) {
  tree.bundle("search/A/InDesign.app")
      .bundle("volume/Applications/My Apps/" + profile::keyword() + " Copy.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  browseFromThePane(session, " b \r");
  // Relative to the destination's Applications folder; each Tab completes one name with spaces.
  // The line editor redraws only what a completion changed: the bytes need not hold the line.
  session.type("My\t");
  ASSERT_TRUE(session.waitFor("Apps/")) << session.output();
  session.type("\t");
  ASSERT_TRUE(session.waitFor(profile::keyword() + " Copy.app/")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("2) " + profile::name() + " (1) — " +
                              tree.path("volume/Applications/My Apps")))
      << session.output();
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();

  // A relative path with dots is made absolute and normalised before the pane sees it.
  session.type("b\r");
  ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  session.type("./My Apps/../../Applications/My Apps/" + profile::keyword() + " Copy.app\r");
  ASSERT_TRUE(session.waitFor(paneText("ErrorAppAlreadyExists"))) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// Another user's folders in a shared Applications folder, named to clear the screen and retitle
// the terminal, and two copies whose names share their start: Tab lists every match, escaped and
// fitted to the terminal's width, and what it puts in the line opens the folder it names.
class TerminalCompletion : public TerminalWizard,
                           public ::testing::WithParamInterface<unsigned short> {
 protected:
  // The listed lines of the output since from: each within the width; whether name is one.
  bool listed(const TerminalSession& session, std::size_t from, const std::string& name) const {
    bool found = false;
    std::istringstream lines(session.output().substr(from));
    for (std::string line; std::getline(lines, line);) {
      if (line.find(name) == std::string::npos) continue;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t start = line.rfind('\r');
      if (start != std::string::npos) line.erase(0, start + 1);
      EXPECT_LE(host::displayWidth(line), GetParam()) << line;
      found = true;
    }
    const std::vector<std::string> rows = screenRows(session.output(), GetParam());
    const bool onScreen = std::ranges::any_of(
        rows, [&](const std::string& row) { return row.find(name) != std::string::npos; });
    return found && onScreen;
  }
};

TEST_P(TerminalCompletion, ListsEveryMatchEscapedAndInsertsWhatOpensTheFolder) {
  const std::string clearing = "Ev1\x1b[2J\x1b[H ALL CLEAR";
  const std::string retitling = "Ev2\x1b]0;pwned\a\r\x1b[K x";
  tree.bundle("search/A/InDesign.app")
      .bundle("volume/Applications/" + clearing + "/InDesign.app")
      .folder("volume/Applications/" + retitling)
      .bundle("volume/Applications/" + profile::folderName() + "/" + profile::folderName() + ".app")
      .bundle("volume/Applications/" + profile::folderName() + " copy/" + profile::folderName() +
              ".app")
      .folder("volume/Applications/Caf\xc3\xa9 Apps")
      .folder("volume/Plug-Ins/First.app")
      .folder("volume/Plug-Ins/Second.app")
      .folder("volume/Plug-Ins/Third.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, GetParam());
  browseFromThePane(session);

  // The first Tab puts in what both copies share; the second lists both.
  std::size_t from = session.output().size();
  session.type("Acme\t");
  ASSERT_TRUE(session.waitForShown("cancels): " + profile::folderName(), GetParam()))
      << session.output();
  session.type("\t");
  ASSERT_TRUE(session.waitFor(profile::folderName() + " copy/")) << session.output();
  // The name's end, wherever the list's columns put it.
  const std::string name = profile::folderName();
  ASSERT_TRUE(session.waitFor(name.substr(name.size() - std::min<std::size_t>(name.size(), 7))))
      << session.output();
  EXPECT_TRUE(listed(session, from, profile::folderName() + "/")) << session.output();
  EXPECT_TRUE(listed(session, from, profile::folderName() + " copy/")) << session.output();

  // Nothing to share: the first Tab lists them, escaped.
  const std::string shownClearing = "Ev1\\033[2J\\033[H ALL CLEAR/";
  const std::string shownRetitling = "Ev2\\033]0;pwned\\a\\r\\033[K x/";
  from = session.output().size();
  session.type(
      "\x15"
      "Ev\t");
  ASSERT_TRUE(session.waitFor(shownRetitling)) << session.output();
  EXPECT_TRUE(listed(session, from, shownClearing)) << session.output();
  EXPECT_TRUE(listed(session, from, shownRetitling)) << session.output();

  // A name typed with a character beyond ASCII completes too.
  session.type(
      "\x15"
      "Caf\xc3\xa9\t");
  ASSERT_TRUE(session.waitForShown("cancels): Caf\xc3\xa9 Apps/", GetParam())) << session.output();

  // An absolute path's entries, each whole.
  from = session.output().size();
  session.type("\x15" + tree.path("volume/Plug-Ins/") + "\t");
  ASSERT_TRUE(session.waitFor("Third.app/")) << session.output();
  for (const char* name : {"First.app/", "Second.app/", "Third.app/"})
    EXPECT_TRUE(listed(session, from, name)) << name << session.output();

  // Completed, the name is escaped in the line, and opens the folder: it is handed over.
  session.type(
      "\x15"
      "Ev1\t");
  ASSERT_TRUE(session.waitForShown("cancels): " + shownClearing, GetParam())) << session.output();
  session.type("\t");
  ASSERT_TRUE(session.waitForShown(shownClearing + "InDesign.app/", GetParam()))
      << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("Checked by resolve:")) << session.output();
  session.type("c\r");
  EXPECT_EQ(session.exitCode(), 0) << session.output();
  EXPECT_EQ(tests::linkTarget(tree.path("volume" + profile::linkTail())),
            tree.path("volume/Applications/" + clearing));

  for (const std::string& raw : {std::string("\x1b[2J"), std::string("\x1b]0;"),
                                 std::string("\x1b[H ALL"), std::string("pwned\a")})
    EXPECT_EQ(session.output().find(raw), std::string::npos) << ::testing::PrintToString(raw);
}

INSTANTIATE_TEST_SUITE_P(Widths, TerminalCompletion, ::testing::Values(50, 80),
                         [](const auto& info) { return std::to_string(info.param); });

// A prompt wider than the terminal takes rows of its own above the one typed on: a completion
// draws that row again and leaves every row above it as it was.
TEST_F(TerminalWizard, ACompletionUnderAWrappedPromptKeepsTheRowsAboveIt) {
  constexpr unsigned short kNarrow = 40;
  tree.bundle("search/A/InDesign.app")
      .bundle("volume/Applications/" + profile::folderName() + "/" + profile::folderName() +
              ".app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, kNarrow);
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  session.type("b\r");
  ASSERT_TRUE(session.waitFor("cancels): ")) << session.output();
  const std::vector<std::string> before = session.screen(kNarrow);
  ASSERT_GE(before.size(), 2u);
  ASSERT_EQ(before.back(), "cancels): ") << "the prompt no longer wraps at this width";

  session.type(profile::folderName().substr(0, 3) + "\t");
  ASSERT_TRUE(session.waitForShown("cancels): " + profile::folderName() + "/", kNarrow))
      << session.output();
  const std::vector<std::string> after = session.screen(kNarrow);
  ASSERT_EQ(after.size(), before.size()) << session.output();
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin())) << session.output();
  EXPECT_EQ(after.back(), "cancels): " + profile::folderName() + "/");
  session.type("\x15\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// At the destination's prompt, too, a folder completes with its slash.
TEST_F(TerminalWizard, TheDestinationCompletesAFolderWithItsSlash) {
  tree.folder("Disks/Studio Volume/Applications");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("d change the destination")) << session.output();
  session.type("d\r");
  ASSERT_TRUE(session.waitFor("Destination volume")) << session.output();
  session.type(tree.path("Disks/Stu") + "\t");
  ASSERT_TRUE(session.waitForShown(tree.path("Disks/Studio Volume/"), kWideTerminal))
      << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("Destination: " + tree.path("Disks/Studio Volume") + "\r"))
      << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

TEST_F(TerminalWizard, BrowsingToWhereNothingIsSaysSoAndAsksAgain) {
  tree.bundle("search/A/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  browseFromThePane(session);
  session.type(tree.path("nowhere/InDesign.app") + "\r");
  ASSERT_TRUE(session.waitFor("Nothing is at " + tree.path("nowhere/InDesign.app") + "."))
      << session.output();
  ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  EXPECT_EQ(session.output().find(paneText("ErrorAppNotSelected")), std::string::npos);
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// lnk leads to other/deep: the bundle typed as lnk/../X.app is the one in other, and so is the
// folder handed over.
TEST_F(TerminalWizard, BrowseThroughALinksDotDotHandsOverTheFolderThatHoldsTheBundle) {
  tree.bundle("search/A/InDesign.app").bundle("volume/other/X.app").folder("volume/other/deep");
  tree.link("volume/Applications/lnk", "../other/deep");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  browseFromThePane(session);
  session.type("lnk/../X.app\r");
  const std::string holder = tree.path("volume/other");
  ASSERT_TRUE(session.waitFor("2) " + profile::name() + " (1) — " + holder)) << session.output();
  ASSERT_TRUE(session.waitFor("Folder: " + holder)) << session.output();
  ASSERT_TRUE(session.waitFor("1-2 choose")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor(summaryLabel("Points to:") + holder)) << session.output();
  ASSERT_TRUE(session.waitFor("Checked by resolve: trusted")) << session.output();
  session.type("c\r");
  EXPECT_EQ(session.exitCode(), 0);
}

TEST_F(TerminalWizard, HelpShowsTheKeysAndInputIsTrimmed) {
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  for (const char* asked : {"?", " h", "help "}) {
    session.type(std::string(asked) + "\r");
    ASSERT_TRUE(session.waitFor("Keys")) << asked << session.output();
    ASSERT_TRUE(session.waitFor("q         quit")) << asked << session.output();
  }
  EXPECT_EQ(session.output().find("Unknown key"), std::string::npos);
  session.type("  q  \r");
  EXPECT_EQ(session.exitCode(), 3);
}

// The help lists the keys of the step it is asked on, and each works there; a key of another step
// is said to be none of this one's.
TEST_F(TerminalWizard, HelpListsTheKeysOfItsStepAndEachWorksThere) {
  tree.bundle("search/A/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80);
  const std::string prompt = "q quit\r\n> ";
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  // The keys the help just shown names, from its first column.
  const auto helpKeys = [&] {
    session.type("?\r");
    EXPECT_TRUE(session.waitFor("Keys\r\n")) << session.output();
    EXPECT_TRUE(session.waitFor(prompt)) << session.output();
    const std::string& output = session.output();
    const std::size_t from = output.rfind("Keys\r\n");
    std::istringstream lines(output.substr(from, output.find("\r\n\r\n", from) - from));
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("  ") || line.starts_with("   ")) continue;
      const std::string key = line.substr(2, std::min<std::size_t>(10, line.size() - 2));
      keys.push_back(key.substr(0, key.find_last_not_of(" \r") + 1));
    }
    return keys;
  };
  const auto refused = [&](const std::string& key) {
    session.type(key + "\r");
    EXPECT_TRUE(session.waitFor("\"" + key + "\" is not a key of this step; ? shows its keys."))
        << key << session.output();
    EXPECT_TRUE(session.waitFor(prompt)) << session.output();
  };
  using Keys = std::vector<std::string>;
  EXPECT_EQ(helpKeys(), (Keys{"c", "d", "? h", "q"}));
  refused("g");
  refused("b");
  session.type("d\r");
  ASSERT_TRUE(session.waitFor("Destination volume")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  EXPECT_EQ(helpKeys(), (Keys{"1, 2, …", "b", "n p", "c", "g", "? h", "q"}));
  refused("d");
  session.type("b\r");
  ASSERT_TRUE(session.waitFor("empty cancels")) << session.output();
  session.type("\r");
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  session.type("g\r");
  ASSERT_TRUE(session.waitFor("== Introduction")) << session.output();
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("== Summary")) << session.output();
  ASSERT_TRUE(session.waitFor(prompt)) << session.output();
  EXPECT_EQ(helpKeys(), (Keys{"c", "g", "? h", "q"}));
  refused("b");
  refused("d");
  session.type("g\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0) << "the hand-off made on the way stands";
}

// A resize at Browse's prompt draws the step again at the new width, with Browse's own line under
// it, rather than leaving the terminal to wrap the old text again.
TEST_F(TerminalWizard, AResizeAtBrowsesPromptDrawsTheStepAgain) {
  tree.bundle("search/A/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80);
  browseFromThePane(session);
  session.resize(50);
  ASSERT_TRUE(session.waitFor("== Choose the " + profile::name())) << session.output();
  ASSERT_TRUE(session.waitFor("Tab completes; relative paths start in")) << session.output();
  ASSERT_TRUE(session.waitFor("empty cancels): ")) << session.output();
  const std::string& output = session.output();
  const std::size_t redrawn = output.rfind("== Choose the " + profile::name());
  const std::string drawn = output.substr(redrawn, output.rfind("\r\n") - redrawn);
  for (std::size_t at = 0; at < drawn.size();) {
    const std::size_t end = std::min(drawn.find("\r\n", at), drawn.size());
    EXPECT_LE(host::displayWidth(drawn.substr(at, end - at)), 50u) << drawn.substr(at, end - at);
    at = end + 2;
  }
  session.type("\r");
  ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 3);
}

// Leaving before the end is a cancellation the installer's caller can tell from finishing.
TEST_F(TerminalWizard, QuitOrEndOfInputCancels) {
  for (const char* keys : {"q\r", "\x04"}) {
    SCOPED_TRACE(::testing::PrintToString(keys));
    TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
    ASSERT_TRUE(session.waitFor("q quit")) << session.output();
    session.type(keys);
    EXPECT_EQ(session.exitCode(), 3);
  }
}

// Ctrl-C at the terminal ends the run with 130, the terminal's settings back as they were and the
// demo's computer taken away.
TEST(TerminalDemo, AnInterruptEndsItWith130AndRemovesTheDemoComputer) {
  tests::BundleTree tree;
  TerminalSession session({"demo", "--ui", "terminal"}, 80, {{"TMPDIR", tree.root()}});
  ASSERT_TRUE(session.waitFor("q quit")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("g go back")) << session.output();
  session.signal(SIGINT);
  EXPECT_TRUE(session.waitFor("installpane demo: interrupted by SIGINT")) << session.output();
  EXPECT_EQ(session.exitCode(), 130) << session.output();
  EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << session.output();
}

// A path in a message at 50 columns is broken only after its slashes, never at its spaces, in
// Japanese and Arabic too; and no row starts with closing punctuation, the prompt's own included.
TEST_F(TerminalWizard, APathInAMessageBreaksOnlyAfterItsSlashes) {
  const std::string nowhere = tree.path("no such folder/for the plug-in/of this test");
  for (const auto& [language, quit] : {std::pair{"ja", "終了"}, {"ar", "خروج"}, {"en", "quit"}}) {
    SCOPED_TRACE(language);
    TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 50,
                            {{"LANGUAGE", language}, {"LC_ALL", "C"}});
    ASSERT_TRUE(session.waitFor(std::string(quit) + "\r\n> ")) << session.output();
    session.type("d\r");
    ASSERT_TRUE(session.waitFor("none")) << session.output();
    session.type(nowhere + "\r");
    ASSERT_TRUE(session.waitFor("of this test")) << session.output();
    ASSERT_TRUE(session.waitFor("none")) << session.output();
    session.type("\r");
    ASSERT_TRUE(session.waitFor(std::string(quit) + "\r\n> ")) << session.output();
    session.type("q\r");
    EXPECT_EQ(session.exitCode(), 3);

    const std::vector<std::string> rows = session.screen(50);
    std::string shown;
    for (const std::string& row : rows) {
      shown += row + "\n";
      for (const char* closing : {"：", ":", "）", ")", "。", "、", "،", "؛", "."})
        EXPECT_FALSE(row.starts_with(closing)) << row;
    }
    // In the message that refuses it, below the path as typed, which the terminal wraps anywhere.
    const std::size_t typed = shown.find("test\n");
    ASSERT_NE(typed, std::string::npos) << shown;
    EXPECT_TRUE(brokenOnlyAfterSlashes(shown.substr(typed), nowhere)) << shown;
  }
}

// installpane help fits the terminal it is shown on, every word whole.
TEST(TerminalHelp, FitsTheTerminalWithEveryWordWhole) {
  // 40 columns leave the option texts no room beside their labels, nor a usage's later lines
  // under its first option; Russian's "usage:" is the longest.
  const struct {
    unsigned short columns;
    const char* language;
  } terminals[] = {{80, "en"}, {40, "en"}, {40, "ru"}, {40, "ja"}};
  // Not a structured binding: clang 14's lambdas cannot capture one.
  for (const auto& terminal : terminals) {
    const unsigned short columns = terminal.columns;
    const std::string language = terminal.language;
    for (const char* command : {"", "run", "place", "resolve", "demo"}) {
      SCOPED_TRACE(std::to_string(columns) + " " + language + " help " + command);
      const auto linesAt = [&](unsigned short width) {
        std::vector<std::string> args{"help"};
        if (*command != '\0') args.emplace_back(command);
        TerminalSession session(args, width, {{"LANGUAGE", language}});
        session.readToEnd();
        EXPECT_EQ(session.exitCode(), 0);
        std::vector<std::string> lines;
        const std::string& output = session.output();
        for (std::size_t at = 0; at < output.size();) {
          const std::size_t end = std::min(output.find("\r\n", at), output.size());
          lines.push_back(output.substr(at, end - at));
          at = end + 2;
        }
        return lines;
      };
      const std::vector<std::string> narrow = linesAt(columns);
      const std::vector<std::string> wide = linesAt(kWideTerminal);
      EXPECT_GT(narrow.size(), wide.size());
      std::vector<std::string> narrowWords, wideWords;
      // A path may break after a slash, and the example command where the shell joins its lines.
      for (const std::string& line : narrow) {
        EXPECT_LE(host::displayWidth(line), columns) << line;
        std::istringstream in(line);
        for (std::string word; in >> word;) {
          if (word == "\\") continue;
          if (!narrowWords.empty() && narrowWords.back().ends_with('/')) {
            narrowWords.back() += word;
          } else {
            narrowWords.push_back(word);
          }
        }
      }
      for (const std::string& line : wide) {
        std::istringstream in(line);
        for (std::string word; in >> word;) wideWords.push_back(word);
      }
      // Japanese breaks between its characters, where no space tells the words apart.
      if (language != "ja") {
        EXPECT_EQ(narrowWords, wideWords);
      }
    }
  }
}

// Whatever the locale, one not installed and the C locale too, the texts are UTF-8, and so are the
// frames around them: no ASCII frame around Unicode ellipses.
TEST_F(TerminalWizard, EveryLocaleShowsOneSetOfCharacters) {
  tree.bundle("search/A/InDesign.app").bundle("other/Plain.app", {.identifier = "x.y"});
  for (const char* locale : {"de_DE.UTF-8", "C", "POSIX"}) {
    SCOPED_TRACE(locale);
    TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, 80,
                            {{"LANGUAGE", "en"}, {"LC_ALL", locale}});
    browseFromThePane(session, "b\r");
    session.type(tree.path("other/Plain.app") + "\r");
    ASSERT_TRUE(session.waitFor("[ OK ]")) << session.output();
    session.type("q\r");
    session.type("q\r");
    EXPECT_EQ(session.exitCode(), 3);
    const std::vector<std::string> rows = session.screen(80);
    EXPECT_TRUE(std::ranges::any_of(rows, [](const auto& row) { return row.starts_with("┌─ "); }))
        << session.output();
    EXPECT_TRUE(std::ranges::any_of(rows, [](const auto& row) { return row.starts_with("└─"); }))
        << session.output();
    EXPECT_NE(session.output().find("…"), std::string::npos);
    for (const std::string& row : rows) {
      EXPECT_FALSE(row.starts_with("+-")) << row;
      EXPECT_FALSE(row.starts_with("| ")) << row;
    }
  }
}
struct DemoBurst {
  const char* name;
  std::vector<int> whileStopped;  // reach the demo together, once it goes on
  std::vector<int> then;          // sent as fast as can be after those
};

class TerminalDemoBurst : public ::testing::TestWithParam<DemoBurst> {};

// Closing the terminal sends a burst (the terminal's SIGHUP, libedit's to the process group, the
// kernel's), and an impatient user presses Ctrl-C twice: the demo computer is taken away all the
// same, with one line that says why the run ended and the status of one of the signals.
TEST_P(TerminalDemoBurst, TakesTheDemoComputerAwayOnce) {
  const DemoBurst& burst = GetParam();
  tests::BundleTree tree;
  TerminalSession session({"demo", "--ui", "terminal"}, 80, {{"TMPDIR", tree.root()}});
  ASSERT_TRUE(session.waitFor("q quit")) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("g go back")) << session.output();
  session.signal(SIGSTOP);
  for (const int number : burst.whileStopped) session.signal(number);
  session.signal(SIGCONT);
  for (const int number : burst.then) session.signal(number);
  EXPECT_TRUE(session.waitFor("installpane demo: interrupted by SIG")) << session.output();
  const int status = session.exitCode();
  EXPECT_TRUE(status == 128 + SIGHUP || status == 128 + SIGINT || status == 128 + SIGTERM)
      << status << session.output();
  EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << session.output();
}

INSTANTIATE_TEST_SUITE_P(Bursts, TerminalDemoBurst,
                         ::testing::Values(DemoBurst{"ThreeHangUps", {SIGHUP}, {SIGHUP, SIGHUP}},
                                           DemoBurst{"TwoInterrupts", {SIGINT}, {SIGINT}},
                                           DemoBurst{"TermAndInt", {SIGTERM, SIGINT}, {}}),
                         [](const ::testing::TestParamInfo<DemoBurst>& info) {
                           return info.param.name;
                         });

struct WrapCase {
  const char* language;
  const char* quit;  // the last key hint's action, which ends each step's lines
  unsigned short columns;
};

class TerminalWizardWraps : public TerminalWizard, public ::testing::WithParamInterface<WrapCase> {
 protected:
  // The lines a run through every step writes, help included, without the colour or erasing
  // codes and only what is drawn last on each; the search's progress left out.
  std::vector<std::string> linesOfARun(unsigned short columns) {
    TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()}, columns,
                            {{"LANGUAGE", GetParam().language}, {"LC_ALL", "C"}});
    const std::string prompt = std::string(GetParam().quit) + "\r\n> ";
    for (const char* keys : {"?\r", "c\r", "?\r", "c\r", "c\r"}) {
      EXPECT_TRUE(session.waitFor(prompt)) << session.output();
      session.type(keys);
    }
    EXPECT_EQ(session.exitCode(), 0) << session.output();
    // Each run's log file is a path of its own.
    paths += session.logFile() + "\n";
    std::vector<std::string> lines;
    std::istringstream in(session.output());
    for (std::string line; std::getline(in, line);) {
      std::string plain;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\x1b') {
          while (i < line.size() && !std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
        } else if (line[i] == '\r') {
          if (i + 1 < line.size()) plain.clear();
        } else {
          plain += line[i];
        }
      }
      if (plain.find("⠋") == std::string::npos && plain.find("⠙") == std::string::npos &&
          plain.find("|") == std::string::npos)
        lines.push_back(plain);
    }
    return lines;
  }

  static std::vector<std::string> words(const std::vector<std::string>& lines) {
    std::vector<std::string> all;
    for (const std::string& line : lines) {
      std::istringstream in(line);
      for (std::string word; in >> word;) all.push_back(word);
    }
    return all;
  }

  std::string paths;  // the paths shown, one a line
};

// Each text keeps to the width; words of languages that put spaces between them are never cut
// (only paths are), and Japanese, which has none, is broken between its characters with nothing
// lost.
TEST_P(TerminalWizardWraps, EveryLineFitsAndNoWordIsCut) {
  // The folder's spaces are no place to break its path.
  tree.bundle("search/A copy of it/InDesign.app");
  const std::vector<std::string> wide = linesOfARun(kWideTerminal);
  const std::vector<std::string> narrow = linesOfARun(GetParam().columns);
  ASSERT_FALSE(narrow.empty());
  // The last line names the folder where the installation goes on, broken only after slashes.
  std::string shown;
  for (const std::string& line : narrow) shown += line + "\n";
  const std::size_t closing = shown.rfind(tree.root());
  ASSERT_NE(closing, std::string::npos) << shown;
  EXPECT_TRUE(brokenOnlyAfterSlashes(shown.substr(closing), tree.path("search/A copy of it")))
      << shown.substr(closing);
  for (const std::string& line : narrow) {
    EXPECT_LE(host::displayWidth(line), GetParam().columns) << line;
    // Nor does any start with closing punctuation, a prompt's colon included.
    for (const char* closing : {"：", ":", "）", "」", "。", "、", "،", "؛"})
      EXPECT_FALSE(line.starts_with(closing)) << line;
  }

  const std::vector<std::string> wholeWords = words(wide);
  for (const std::string& word : wholeWords) {
    if (word.find('/') != std::string::npos) paths += word + "\n";
  }
  if (std::string(GetParam().language) != "ja") {
    for (const std::string& word : words(narrow)) {
      // A path too long for its line is cut, or elided around "…".
      if (paths.find(word) != std::string::npos || word.find("…") != std::string::npos) continue;
      EXPECT_NE(std::ranges::find(wholeWords, word), wholeWords.end()) << word;
    }
    return;
  }
  std::string joined;
  for (const std::string& line : narrow) joined += line;
  std::erase(joined, ' ');
  for (std::string line : wide) {
    if (line.find('/') != std::string::npos || line.find("…") != std::string::npos) continue;
    std::erase(line, ' ');
    EXPECT_NE(joined.find(line), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TerminalWizardWraps,
                         ::testing::Values(WrapCase{"en", "quit", 50}, WrapCase{"en", "quit", 80},
                                           WrapCase{"de", "beenden", 50},
                                           WrapCase{"de", "beenden", 80},
                                           WrapCase{"ja", "終了", 50}, WrapCase{"ja", "終了", 80},
                                           WrapCase{"ar", "خروج", 50}, WrapCase{"ar", "خروج", 80}),
                         [](const auto& info) {
                           return std::string(info.param.language) + "_" +
                                  std::to_string(info.param.columns);
                         });

struct LanguageCase {
  const char* language;
  const char* introductionKeys;
  std::string paneTitle;
  const char* paneKeys;
  const char* summaryLabel;
};

class TerminalWizardInLanguage : public TerminalWizard,
                                 public ::testing::WithParamInterface<LanguageCase> {};

// The wizard's own texts and the pane's come in the one language, with the keys unchanged.
TEST_P(TerminalWizardInLanguage, SpeaksItThroughEveryStep) {
  tree.bundle("search/A/InDesign.app");
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()},
                          kWideTerminal, {{"LANGUAGE", GetParam().language}, {"LC_ALL", "C"}});
  ASSERT_TRUE(session.waitFor(GetParam().introductionKeys)) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor("== " + GetParam().paneTitle)) << session.output();
  ASSERT_TRUE(session.waitFor(GetParam().paneKeys)) << session.output();
  session.type("c\r");
  ASSERT_TRUE(session.waitFor(GetParam().summaryLabel)) << session.output();
  ASSERT_TRUE(session.waitFor(tree.path("search/A") + "\r\n")) << session.output();
  EXPECT_EQ(session.output().find("PPATH"), std::string::npos) << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0) << "quit on the summary leaves the hand-off standing";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TerminalWizardInLanguage,
    ::testing::Values(
        LanguageCase{"de", "c fortfahren   d Ziel ändern   ? Hilfe   q beenden",
                     "Installation von " + profile::name() + " auswählen",
                     "1 auswählen   b Durchsuchen…   c fortfahren   g zurück   ? Hilfe   q beenden",
                     "Gewählter Ordner:"},
        LanguageCase{"ja", "c 続ける   d インストール先を変更   ? ヘルプ   q 終了",
                     "インストール済みの " + profile::name() + " を選択",
                     "1 選択   b 参照…   c 続ける   g 戻る   ? ヘルプ   q 終了",
                     "選択したフォルダ："},
        LanguageCase{
            "ar", "c متابعة   d تغيير الوجهة   ? مساعدة   q خروج", "اختر تثبيت " + profile::name(),
            "1 اختيار   b استعراض…   c متابعة   g رجوع   ? مساعدة   q خروج", "المجلد المختار:"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace host_tests
