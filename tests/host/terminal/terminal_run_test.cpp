// The terminal wizard driven through a pseudo-terminal, as a person at a terminal drives it.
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
#include <sstream>
#include <string>

#include "host/terminal/terminal_text.h"
#include "tests/host/installpane_process.h"
#include "tests/host/script_run.h"
#include "tests/support/process_run.h"
#include "tests/support/target.h"

namespace host_tests {
namespace {

namespace profile = tests::profile;

// Wide enough that no path under any TMPDIR is elided, for the tests that look for whole paths;
// the tests of elision and wrapping give their own width.
constexpr unsigned short kWideTerminal = 1024;

class TerminalSession {
 public:
  // The child speaks English unless environment names a language: the caller's own locale
  // variables are dropped.
  explicit TerminalSession(const std::vector<std::string>& args,
                           unsigned short columns = kWideTerminal,
                           const std::vector<std::pair<std::string, std::string>>& environment = {},
                           unsigned short rows = 40) {
    std::vector<std::string> argv{INSTALLPANE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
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
      ::execv(pointers[0], pointers.data());
      ::_exit(127);
    }
  }
  ~TerminalSession() {
    if (child_ > 0 && !ended_) process_run::awaitEnd(child_, std::chrono::milliseconds(0));
    if (terminal_ >= 0) ::close(terminal_);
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
  // The terminal takes a new width, as when its window is resized; the program is told by SIGWINCH.
  void resize(unsigned short columns) {
    winsize size{};
    size.ws_row = 40;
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
  // Where the wizard keeps its log by default.
  std::string logFile() const { return state_.path("installpane/installpane.log"); }
  void signal(int number) const { ::kill(child_, number); }

 private:
  tests::BundleTree state_;
  pid_t child_ = -1;
  int terminal_ = -1;
  bool ended_ = false;
  int exitCode_ = -1;
  std::string output_;
  std::size_t seen_ = 0;
};

class TerminalWizard : public ScriptRun {
 protected:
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
  for (const std::string& row : rows) EXPECT_EQ(row.find("looked at"), std::string::npos) << row;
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
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.log));
    // A volume of its own, where the hand-off is a first one.
    const std::string target = "volume" + std::to_string(run++);
    tree.folder(target + "/Applications");
    std::vector<std::string> args{"run", "--target", tree.path(target), "--search-root",
                                  searchRoot()};
    args.insert(args.end(), c.log.begin(), c.log.end());
    TerminalSession session(args);
    const std::string file = c.log.empty() ? session.logFile() : c.onScreen ? "" : chosen;
    std::filesystem::remove(file.empty() ? tree.path("nothing") : file);
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("1 choose")) << session.output();
    session.type("c\r");
    ASSERT_TRUE(session.waitFor("Log file:")) << session.output();
    ASSERT_TRUE(session.waitFor("q quit\r\n> ")) << session.output();
    EXPECT_NE(
        session.output().find("Log file:              " +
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
  ASSERT_TRUE(session.waitFor("Points to:             " + tree.path("search/B")))
      << session.output();
  ASSERT_TRUE(session.waitFor("Checked by resolve:    trusted")) << session.output();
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
  EXPECT_TRUE(shownOnce("Chosen folder (PPATH): ", "\r\n")) << output;
  EXPECT_TRUE(shownOnce("The installation goes on with ", ".")) << output;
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
  ASSERT_TRUE(session.waitFor("must be a folder that exists, and there is no such folder"))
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

TEST_F(TerminalWizard, ShowsTheSearchUnderWayAndLeavesOnlyOnceItHasListedTheCopies) {
  tree.bundle("search/A/InDesign.app");
  for (int i = 0; i < 50; ++i) tree.folder("search/filler/" + std::to_string(i));
  TerminalSession session({"run", "--target", volume(), "--search-root", searchRoot()});
  ASSERT_TRUE(session.waitFor("c continue")) << session.output();
  // Continue on the introduction and at once on the pane's step, while its pass still gathers.
  session.type("c\rc\r");
  ASSERT_TRUE(session.waitFor("Searching…")) << session.output();
  ASSERT_TRUE(session.waitFor("folders looked at")) << session.output();
  ASSERT_TRUE(session.waitFor("Points to:             " + tree.path("search/A")))
      << session.output();
  EXPECT_EQ(session.output().find("(no installation listed)"), std::string::npos);
  EXPECT_EQ(session.output().find(paneText("ErrorNoAppSelected")), std::string::npos);
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0) << "quit on the summary leaves the hand-off standing";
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
  ASSERT_TRUE(session.waitFor("Points to:             " + holder)) << session.output();
  ASSERT_TRUE(session.waitFor("Checked by resolve:    trusted")) << session.output();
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
  EXPECT_EQ(session.exitCode(), 130) << session.output();
  EXPECT_TRUE(std::filesystem::is_empty(tree.root())) << session.output();
}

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
  tree.bundle("search/A/InDesign.app");
  const std::vector<std::string> wide = linesOfARun(kWideTerminal);
  const std::vector<std::string> narrow = linesOfARun(GetParam().columns);
  ASSERT_FALSE(narrow.empty());
  for (const std::string& line : narrow)
    EXPECT_LE(host::displayWidth(line), GetParam().columns) << line;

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
  ASSERT_TRUE(session.waitFor(std::string(GetParam().summaryLabel) + " " + tree.path("search/A")))
      << session.output();
  session.type("q\r");
  EXPECT_EQ(session.exitCode(), 0) << "quit on the summary leaves the hand-off standing";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TerminalWizardInLanguage,
    ::testing::Values(
        LanguageCase{"de", "c fortfahren   d Ziel ändern   ? Hilfe   q beenden",
                     "Installation von " + profile::name() + " auswählen",
                     "1 auswählen   b Durchsuchen…   c fortfahren   g zurück   ? Hilfe   q beenden",
                     "Gewählter Ordner (PPATH):"},
        LanguageCase{"ja", "c 続ける   d インストール先を変更   ? ヘルプ   q 終了",
                     "インストール済みの " + profile::name() + " を選択",
                     "1 選択   b 参照…   c 続ける   g 戻る   ? ヘルプ   q 終了",
                     "選択したフォルダ（PPATH）："},
        LanguageCase{"ar", "c متابعة   d تغيير الوجهة   ? مساعدة   q خروج",
                     "اختر تثبيت " + profile::name(),
                     "1 اختيار   b استعراض…   c متابعة   g رجوع   ? مساعدة   q خروج",
                     "المجلد المختار (PPATH):"}),
    [](const auto& info) { return std::string(info.param.language); });

}  // namespace
}  // namespace host_tests
