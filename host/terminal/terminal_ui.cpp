#include "host/terminal/terminal_ui.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "host/session/browse_paths.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/messages.h"
#include "host/session/session.h"
#include "host/session/target_volume.h"
#include "host/terminal/line_editor.h"
#include "host/terminal/terminal_panels.h"
#include "host/terminal/terminal_text.h"

namespace host {
namespace {

// The word that asks for no target volume: the installation then goes onto this computer's own.
constexpr std::string_view kNoDestination = "none";

using Step = Wizard::Step;

constexpr int kSpinnerMilliseconds = 120;

// pattern with its "%d" replaced by number, so that translations may place the number.
std::string withNumber(const char* pattern, std::uint64_t number) {
  std::string text = pattern;
  if (const std::size_t at = text.find("%d"); at != std::string::npos) {
    text.replace(at, 2, std::to_string(number));
  }
  return text;
}

class TerminalWizard {
 public:
  TerminalWizard(const PaneHostOptions& options, const TerminalStyle& style)
      : style_(style),
        alerts_(style),
        opened_(Session::open(options, controls_.view(alerts_, openPanels_))) {
    if (opened_.session) opened_.session->wizard().refreshPaneTitle();
  }

  const std::string& openError() const { return opened_.error; }
  bool opened() const { return opened_.session != nullptr; }

  // The program's exit code: finished, cancelled (q or the end of input) or the signal's.
  int run() {
    show();
    while (wizard().step() != Step::kFinished) {
      const std::optional<std::string> line = nextLine();
      if (interruption()) return kExitSignalBase + interruption();
      if (!line || !handle(std::string(trimmed(*line)))) return kExitCancelled;
    }
    say(shownText(wizard().closingLine()));
    return kExitFinished;
  }

 private:
  PaneHost& host() { return opened_.session->host(); }
  Wizard& wizard() { return opened_.session->wizard(); }
  const Wizard& wizard() const { return opened_.session->wizard(); }

  bool searching() const {
    return wizard().step() == Step::kPane && opened_.session->host().gathering();
  }

  // Shows the current step in full, at the terminal's width now.
  void show() {
    std::cout << '\n';
    for (const std::string& line : titleLines()) std::cout << style_.bold(line) << '\n';
    switch (wizard().step()) {
      case Step::kIntroduction:
        showIntroduction();
        break;
      case Step::kPane:
        showPane();
        break;
      case Step::kSummary:
        showSummary();
        break;
      case Step::kFinished:
        break;
    }
    // Not flushed: it shows with the prompt, once the line editor holds the terminal.
  }

  std::vector<std::string> titleLines() const {
    return wrapText("== " + shownText(wizard().stepTitle()) + " ", terminalColumns());
  }

  // Prose, wrapped at the terminal's width now.
  static void say(std::string_view text) {
    for (const std::string& line : wrapText(text, terminalColumns())) std::cout << line << '\n';
  }

  std::vector<std::string> hintLines(const std::vector<KeyHint>& keys) const {
    std::vector<std::string> lines;
    for (const std::string& line : keyHintLines(keys, terminalColumns()))
      lines.push_back(style_.dim(line));
    return lines;
  }

  void showIntroduction() {
    const std::optional<std::string> destination = wizard().destination();
    say(tr("This step asks into which installed copy of the application the plug-in goes."));
    say(fill(tr("Destination: %s"),
             {destination ? shownText(*destination) : tr("(none: the root volume)")}));
    std::cout << '\n';
    // TRANSLATORS: the key hints name what a key does: "c continue   q quit".
    for (const std::string& line : hintLines({{"c", tr("continue")},
                                              {"d", tr("change the destination")},
                                              {"?", tr("help")},
                                              {"q", tr("quit")}}))
      std::cout << line << '\n';
  }

  // The entry's line: its number, its name and, in what the name leaves of the line, its folder,
  // which tells copies of one name apart.
  std::string entryLine(std::size_t i, const std::vector<std::string>& folders) const {
    const std::size_t columns = terminalColumns();
    const std::string number = std::to_string(i + 1) + ") ";
    const std::size_t room =
        columns > 2 + displayWidth(number) ? columns - 2 - displayWidth(number) : 1;
    std::string entry = number + elideMiddle(shownText(controls_.comboBox.items()[i]), room);
    if (i < folders.size()) {
      const std::string separator = " — ";
      const std::size_t used = 2 + displayWidth(entry) + displayWidth(separator);
      if (used + 8 <= columns)
        entry += separator + elideMiddle(shownText(folders[i]), columns - used - 1);
    }
    const bool selected = static_cast<long>(i) == controls_.comboBox.indexOfSelectedItem();
    return selected ? "> " + style_.accent(entry) : "  " + entry;
  }

  std::vector<KeyHint> paneKeys(std::size_t count, bool paged) const {
    std::vector<KeyHint> keys;
    if (count > 0) keys.push_back({count == 1 ? "1" : "1-" + std::to_string(count), tr("choose")});
    if (paged) {
      keys.push_back({"n", tr("next page")});
      keys.push_back({"p", tr("previous page")});
    }
    keys.push_back(
        {"b", controls_.button.title() ? shownText(*controls_.button.title()) : tr("Browse")});
    keys.push_back({"c", tr("continue")});
    keys.push_back({"g", tr("go back")});
    keys.push_back({"?", tr("help")});
    keys.push_back({"q", tr("quit")});
    return keys;
  }

  // One screen: a long list shows a page of it, with the chosen entry on top when it is on another.
  void showPane() {
    const std::size_t columns = terminalColumns();
    // While the pass gathers the list is about to be replaced; saying it is empty would mislead.
    const std::size_t count = searching() ? 0 : controls_.comboBox.items().size();
    std::vector<std::string> above;
    if (searching()) {
      above = wrapText(
          std::string("  ") + tr("Searching… the list follows when the search has finished."),
          columns);
    } else if (count == 0) {
      above = wrapText(std::string("  ") + tr("(no installation listed)"), columns);
    }
    const std::string folderLabel = std::string(tr("Folder:")) + " ";
    const std::string folderLine =
        folderLabel + elideMiddle(shownText(controls_.pathCell.title()),
                                  columns > displayWidth(folderLabel) + 1
                                      ? columns - displayWidth(folderLabel) - 1
                                      : 1);
    // The rest of the screen: the blank line and the title above, the folder, a blank line, the
    // hints and the prompt below.
    const std::size_t rows = terminalRows();
    const auto leftFor = [&](bool paged) {
      const std::size_t used = 1 + titleLines().size() + above.size() + 2 +
                               hintLines(paneKeys(count, paged)).size() + 1 +
                               (paged ? 2 : 0);  // the page's line and the chosen entry
      return rows > used ? rows - used : 1;
    };
    const bool paged = count > leftFor(false);
    pageSize_ = paged ? leftFor(true) : std::max<std::size_t>(count, 1);

    const long selected = controls_.comboBox.indexOfSelectedItem();
    // A new list or a new choice turns to the chosen entry's page.
    if (selected != shownSelection_ || count != shownCount_) {
      pageStart_ = selected >= 0 && static_cast<std::size_t>(selected) < count
                       ? static_cast<std::size_t>(selected) / pageSize_ * pageSize_
                       : 0;
      shownSelection_ = selected;
      shownCount_ = count;
    }
    if (pageStart_ >= count) pageStart_ = 0;
    const std::size_t pageEnd = std::min(count, pageStart_ + pageSize_);

    for (const std::string& line : above) std::cout << line << '\n';
    const std::vector<std::string> folders = host().installationFolders();
    if (paged && selected >= 0 && static_cast<std::size_t>(selected) < count &&
        (static_cast<std::size_t>(selected) < pageStart_ ||
         static_cast<std::size_t>(selected) >= pageEnd)) {
      std::cout << entryLine(static_cast<std::size_t>(selected), folders) << '\n';
    }
    for (std::size_t i = pageStart_; i < pageEnd; ++i) std::cout << entryLine(i, folders) << '\n';
    if (paged) {
      // TRANSLATORS: which entries of a long list are shown: "Entries 21 to 40 of 10000".
      std::cout << elideMiddle("  " + fill(tr("Entries %s to %s of %s"),
                                           {std::to_string(pageStart_ + 1), std::to_string(pageEnd),
                                            std::to_string(count)}),
                               columns)
                << '\n';
    }
    std::cout << folderLine << "\n\n";
    for (const std::string& line : hintLines(paneKeys(count, paged))) std::cout << line << '\n';
  }

  // n and p turn the pages of a long list.
  bool turnPage(const std::string& line) {
    const std::size_t count = searching() ? 0 : controls_.comboBox.items().size();
    if (line == "n" && pageStart_ + pageSize_ < count)
      pageStart_ += pageSize_;
    else if (line == "p")
      pageStart_ = pageStart_ > pageSize_ ? pageStart_ - pageSize_ : 0;
    return line == "n" || line == "p";
  }

  void showSummary() {
    const std::vector<Wizard::SummaryRow> rows = wizard().summary();
    std::vector<std::string> texts;
    for (const Wizard::SummaryRow& row : rows) texts.push_back(row.label);
    const std::vector<std::string> labels = alignedLabels(texts);
    const std::size_t columns = terminalColumns();
    const std::size_t labelWidth = displayWidth(labels[0]);
    // Each path gets what its label leaves of the line, or a line of its own when that is little.
    constexpr std::size_t kFewestColumns = 24;
    const auto path = [&](const std::string& label, const std::string& text) {
      const std::string shown = shownText(text);
      if (labelWidth + displayWidth(shown) < columns ||
          columns >= labelWidth + 1 + kFewestColumns) {
        std::cout << label
                  << elideMiddle(shown, columns > labelWidth + 1 ? columns - labelWidth - 1 : 1)
                  << '\n';
      } else {
        std::cout << label.substr(0, label.find_last_not_of(' ') + 1) << "\n  "
                  << elideMiddle(shown, columns > 3 ? columns - 3 : 1) << '\n';
      }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].kind == Wizard::SummaryRow::Kind::kVerdict) {
        say(labels[i] + shownText(rows[i].value));
      } else {
        path(labels[i], rows[i].value);
      }
    }
    std::cout << '\n';
    for (const std::string& line : hintLines(
             {{"c", tr("finish")}, {"g", tr("go back")}, {"?", tr("help")}, {"q", tr("quit")}}))
      std::cout << line << '\n';
  }

  void showHelp() {
    std::cout << '\n' << style_.bold(tr("Keys")) << '\n';
    const auto key = [](const char* keys, const char* what) {
      std::cout << "  " << keys
                << std::string(10 - std::min<std::size_t>(9, displayWidth(keys)), ' ');
      const std::vector<std::string> lines =
          wrapText(what, terminalColumns() > 16 ? terminalColumns() - 13 : 3);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::cout << (i == 0 ? "" : std::string(12, ' ')) << lines[i] << '\n';
      }
    };
    key("1, 2, …", tr("choose that entry of the list (on the pane's step)"));
    key("b", tr("browse for the application: Tab completes paths, also with spaces; ~ is your "
                "home folder; a relative path starts in the destination's Applications folder; "
                "an empty line cancels"));
    key("n p", tr("the next or the previous page of a long list (on the pane's step)"));
    key("c", tr("continue; on the pane's step it waits for a search under way to finish"));
    key("g", tr("go back"));
    key("d", tr("change the destination (on the introduction)"));
    key("? h", tr("this help"));
    key("q", tr("quit"));
  }

  std::string spinner(int tick) const {
    static const char* const kUnicode[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
    static const char* const kAscii[] = {"|", "/", "-", "\\"};
    return style_.unicode ? kUnicode[tick % 10] : kAscii[tick % 4];
  }

  // "Searching… ⠋ 1234 folders looked at", as the prompt and while waiting to leave, in at most
  // width columns, so that it is drawn again in place on its one row.
  std::string progress(int tick, std::size_t width) {
    const std::string count = spinner(tick) + " " +
                              withNumber(trn("%d folder looked at", "%d folders looked at",
                                             static_cast<unsigned long>(host().foldersSearched())),
                                         host().foldersSearched());
    const std::string full = std::string(tr("Searching…")) + " " + count;
    return displayWidth(full) <= width ? full : elideMiddle(count, width);
  }

  std::string prompt(int tick) {
    // Room is left on the row for a key typed meanwhile.
    constexpr std::size_t kTypingRoom = 12;
    const std::size_t columns = terminalColumns();
    if (searching())
      return progress(tick, columns > kTypingRoom + 4 ? columns - kTypingRoom - 3 : 1) + " > ";
    return "> ";
  }

  // The next line the user enters; meanwhile the run loop runs, and the pane's step is shown again
  // when a discovery pass ends or the terminal is resized. None at the end of input.
  std::optional<std::string> nextLine() {
    LineWatch watch;
    watch.prompt = [this](int tick) { return prompt(tick); };
    watch.wakeDescriptor = host().wakeDescriptor();
    watch.onWake = [this] {
      const bool wasSearching = searching();
      host().runPending();
      if (wasSearching && !searching()) printAboveInput([this] { show(); });
    };
    watch.onResize = [this] { show(); };
    watch.tickMilliseconds = kSpinnerMilliseconds;
    watch.keepTicking = [this] { return searching(); };
    return readTerminalLine(watch);
  }

  // Shows the progress while the wizard holds forward back for the pass under way.
  void waitForSearch() {
    if (!wizard().forwardWaitsForPass()) return;
    // Keys typed meanwhile wait for the next line, rather than being echoed into the progress.
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
      termios silent = saved;
      silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    }
    int tick = 0;
    const int wake = host().wakeDescriptor();
    while (wizard().forwardWaitsForPass()) {
      const std::size_t columns = terminalColumns();
      std::cout << '\r' << progress(tick++, columns > 1 ? columns - 1 : 1) << "\033[K"
                << std::flush;
      pollfd fd{wake, POLLIN, 0};
      if (wake < 0 || ::poll(&fd, 1, kSpinnerMilliseconds) > 0) host().runPending();
    }
    std::cout << "\r\033[K" << std::flush;
    if (quiet) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }

  // False when the user quits.
  bool handle(const std::string& line) {
    if (line == "q") return false;
    if (line == "?" || line == "h" || line == "help") {
      showHelp();
      show();
      return true;
    }
    switch (wizard().step()) {
      case Step::kIntroduction:
        if (line == "c") {
          wizard().goForward();
          openPanels_.setStartFolder(browseStartFolder(wizard().destination()));
        } else if (line == "d") {
          changeDestination();
        } else {
          return unknown(line);
        }
        break;
      case Step::kPane:
        if (line == "c") {
          waitForSearch();
          wizard().goForward();
        } else if (line == "g") {
          wizard().goBack();
        } else if (line == "b") {
          host().browseButtonAction();
        } else if (!turnPage(line) && !choose(line)) {
          return unknown(line);
        }
        break;
      case Step::kSummary:
        if (line == "c") {
          wizard().goForward();
          return true;
        }
        if (line != "g") return unknown(line);
        wizard().goBack();
        break;
      case Step::kFinished:
        return false;
    }
    show();
    return true;
  }

  // A number picks its entry, as a click in the combo box's list would.
  bool choose(const std::string& line) {
    if (line.empty() || line.size() > 9 ||
        line.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const long number = std::stol(line);
    if (!controls_.comboBox.userChoose(number - 1)) {
      say(fill(tr("No entry %s."), {line}));
      return true;
    }
    host().comboBoxAction();
    return true;
  }

  // A destination where no folder is is refused, and asked for again. An empty line keeps the
  // destination, as it cancels a browse; the root volume is taken only when asked for by name
  // and confirmed, so that no stray key sends the installation there.
  void changeDestination() {
    for (;;) {
      const std::optional<std::string> answer = readTerminalLine(
          std::string(tr("Destination volume (none for this computer's own volume, empty keeps "
                         "it):")) +
          " ");
      if (!answer) return;
      const std::optional<std::string> typed = destinationPath(*answer);
      if (!typed) return;
      const bool none = *typed == kNoDestination;
      // The root folder named as a path is the root volume too.
      std::string unused;
      const std::optional<ChosenVolume> folder =
          none ? std::nullopt : canonicalFolder(*typed, unused);
      const bool rootVolume = none || (folder && folder->path == "/");
      if (rootVolume && !confirmRootVolume()) return;
      const std::optional<std::string> problem =
          wizard().setDestination(none ? std::nullopt : typed);
      if (!problem) return;
      // The wizard's reasons are English for the automation interface; here they are shown.
      say(fill(tr("The destination must be a folder that exists, and %s."),
               {tr(problem->c_str())}));
    }
  }

  bool confirmRootVolume() {
    const std::optional<std::string> answer = readTerminalLine(
        std::string(tr("The plug-in would go onto this computer's own volume. Type y to "
                       "confirm:")) +
        " ");
    return answer && trimmed(*answer) == "y";
  }

  bool unknown(const std::string& line) {
    if (!line.empty())
      say(fill(tr("Unknown key \"%s\"."), {shownText(line)}) + " " + tr("? shows the keys."));
    show();
    return true;
  }

  TerminalStyle style_;
  TerminalAlertPanel alerts_;
  TerminalOpenPanels openPanels_;
  ModelControls controls_;
  Session::Opened opened_;
  // The first entry of the page shown, and the list and choice it was turned for.
  std::size_t pageStart_ = 0;
  std::size_t pageSize_ = 1;
  long shownSelection_ = -1;
  std::size_t shownCount_ = 0;
};

}  // namespace

std::optional<std::string> terminalUiUnavailable() {
  if (::isatty(STDIN_FILENO) == 1) return std::nullopt;
  return tr(
      "--ui terminal needs a terminal on standard input; --ui script reads commands from lines");
}

int runTerminalUi(const PaneHostOptions& options, std::ostream& err) {
  if (const std::optional<std::string> why = terminalUiUnavailable())
    return fail(err, options.command, *why);
  // The terminal's character set decides the alert's frame and how readline takes multibyte input.
  std::setlocale(LC_CTYPE, "");
  TerminalWizard wizard(options, TerminalStyle::forStandardOutput());
  if (!wizard.opened()) return fail(err, options.command, wizard.openError());
  // Fully buffered, so that a step shows only with its prompt, once libedit holds the terminal.
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  // The texts are UTF-8 whatever the locale; libedit must be able to decode them in its prompts,
  // which it cannot in the C locale (it crashes on such a prompt), so it gets UTF-8's.
  if (std::string_view(::nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  const WatchInterruptions watch;
  return wizard.run();
}

}  // namespace host
