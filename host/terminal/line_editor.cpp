#include "host/terminal/line_editor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "host/session/browse_paths.h"
#include "host/session/interruption.h"
#include "host/terminal/terminal_text.h"

namespace host {
namespace {

// Where Tab completes from in the line being read, and how the line is read.
struct Completion {
  std::string startFolder;
  Quoting quoting;
};

// The line editor over libedit's readline interface: the line being read and its prompt as the
// terminal shows it, and what outlives a line (the keys read ahead, the rows of the line read
// last, the pipe that tells of a resize).
class LineEditor {
 public:
  std::optional<std::string> read(const LineWatch& watch);
  void printAboveInput(const std::function<void()>& print);
  void eraseLastLine();
  void dropTypedAhead();

  // What libedit calls back.
  int readKey();
  int completeTyped();
  void askForRedraw() { redrawAsked_ = true; }
  void takeLine(char* line);
  // From the handler of SIGWINCH.
  void noteResize() const;

 private:
  int readByte();
  void initialize();
  std::size_t rowsBefore(std::string_view typed, std::size_t point) const;
  void eraseShownLine() const;
  void layOutPrompt(const std::string& prompt);
  void showPromptAndLine(const std::string& prompt);
  void redisplayWith(const std::string& prompt);
  void startLine();
  int resizeDescriptor();
  void drainResizes() const;
  void redraw(const LineWatch& watch, bool clear);
  void readAKey();
  void serveUntilLine(const LineWatch& watch, int resize);

  bool initialized_ = false;
  // Bytes read ahead of the key that libedit asks for next.
  std::string readAhead_;
  // The line libedit handed over, or the end of input.
  std::optional<std::string> line_;
  bool endOfInput_ = false;
  // Where Tab completes from in the line being read; none where it does not complete.
  std::optional<Completion> completion_;
  // Ctrl-L, asked for while libedit reads a key; served once it has returned.
  bool redrawAsked_ = false;
  // The prompt as the terminal shows it now: the rows above the one the line is typed on, and
  // that row's prompt, which libedit shows (rl_prompt is not kept by every version). The whole
  // prompt and the line being read with the ticks so far give the prompt to show next.
  std::string wholePrompt_;
  std::vector<std::string> promptAbove_;
  std::string shownPrompt_;
  const LineWatch* watch_ = nullptr;
  int tick_ = 0;
  // The rows the line read last took, its prompt's included.
  std::size_t lastLineRows_ = 0;
  // The line being typed was dropped while it was set aside.
  bool lineDropped_ = false;
  // A resize is told through a pipe, so that the wait for input wakes for it; readline's own
  // handler would only take note of the new width.
  int resizePipe_[2] = {-1, -1};
};

// libedit's readline interface calls back through plain functions that carry nothing of ours, and
// keeps to itself the EditLine whose client data (EL_CLIENTDATA) could have carried the editor;
// so there is one editor, as libedit has one line, made here on first use and reached from here
// by the callbacks and SIGWINCH's handler alike. Never destroyed: that handler may run until the
// process ends.
LineEditor& lineEditor() {
  static LineEditor& editor = *new LineEditor;
  return editor;
}

// The next byte typed; EOF at the end of input. Ctrl-D is the end of input: libedit's callback
// interface reads it on an empty line as nothing, and never reports it.
int LineEditor::readByte() {
  if (!readAhead_.empty()) {
    const auto byte = static_cast<unsigned char>(readAhead_.front());
    readAhead_.erase(0, 1);
    return byte;
  }
  unsigned char key = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1 && key != '\x04') return key;
    if (got < 0 && errno == EINTR && !interruption()) continue;
    endOfInput_ = true;
    return EOF;
  }
}

// Every key libedit reads comes through here, one character at a time: libedit takes what such a
// reader gives as one wide character, so a UTF-8 character's bytes are put together first, or a
// typed "é" would reach the line as two characters and name no folder. A byte that begins no
// valid character is given on its own.
int LineEditor::readKey() {
  const int lead = readByte();
  if (lead == EOF || lead < 0x80) return lead;
  std::string bytes(1, static_cast<char>(lead));
  const int length = 1 + U8_COUNT_TRAIL_BYTES(lead);
  while (static_cast<int>(bytes.size()) < length) {
    const int next = readByte();
    if (next == EOF) break;
    if ((next & 0xC0) != 0x80) {
      readAhead_.insert(0, 1, static_cast<char>(next));
      break;
    }
    bytes += static_cast<char>(next);
  }
  const auto* units = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto count = static_cast<std::int32_t>(bytes.size());
  std::int32_t at = 0;
  UChar32 c;
  U8_NEXT(units, at, count, c);
  if (c >= 0 && at == count) return c;
  readAhead_.insert(0, bytes.substr(1));
  return lead;
}

void LineEditor::initialize() {
  if (initialized_) return;
  initialized_ = true;
  rl_getc_function = [](FILE*) { return lineEditor().readKey(); };
  rl_initialize();
  rl_add_defun(
      "installpane-complete", [](int, int) { return lineEditor().completeTyped(); }, '\t');
  // In place of libedit's own clear-screen, which draws the prompt alone on an empty screen.
  rl_add_defun(
      "installpane-redraw",
      [](int, int) {
        lineEditor().askForRedraw();
        return 0;
      },
      '\f');
}

// The line being typed, as libedit holds it.
std::string typedText() {
  return rl_line_buffer != nullptr
             ? std::string(rl_line_buffer, static_cast<std::size_t>(std::max(rl_end, 0)))
             : std::string();
}

// The rows from where the prompt begins to the cursor, with the typed text up to point.
std::size_t LineEditor::rowsBefore(std::string_view typed, std::size_t point) const {
  const std::size_t before =
      displayWidth(shownPrompt_) + displayWidth(typed.substr(0, std::min(point, typed.size())));
  return promptAbove_.size() + before / terminalColumns();
}

// Takes the cursor back to where the prompt begins and erases from there to the end of the screen.
// libedit draws a line again as if the cursor stood there, and would write it after the old one.
void LineEditor::eraseShownLine() const {
  const std::size_t rows = rowsBefore(typedText(), static_cast<std::size_t>(std::max(rl_point, 0)));
  std::cout << '\r';
  if (rows > 0) std::cout << "\033[" << rows << 'A';
  std::cout << "\033[J";
}

// Lays prompt out at the terminal's width now: a prompt wider than the row goes on rows of its
// own, wrapped where its text may break (a colon never starts a row), and its last row is the one
// typed on. The rows above are printed; libedit is given the last.
void LineEditor::layOutPrompt(const std::string& prompt) {
  wholePrompt_ = prompt;
  promptAbove_.clear();
  shownPrompt_ = prompt;
  const std::size_t columns = terminalColumns();
  if (displayWidth(prompt) < columns) return;
  std::vector<std::string> rows = wrapText(prompt, columns > 2 ? columns - 1 : 1);
  shownPrompt_ = rows.back() + (prompt.ends_with(' ') ? " " : "");
  rows.pop_back();
  promptAbove_ = std::move(rows);
  for (const std::string& row : promptAbove_) std::cout << row << '\n';
}

// Shows prompt and the line being typed at the cursor, where the prompt begins.
void LineEditor::showPromptAndLine(const std::string& prompt) {
  layOutPrompt(prompt);
  rl_set_prompt(shownPrompt_.c_str());
  rl_forced_update_display();
}

// Draws the prompt and the line again at once, in place of what was shown. Not rl_redisplay:
// libedit's only pushes the reprint key (^R, a history search in its emacs keys) to be read before
// the next key the user types.
void LineEditor::redisplayWith(const std::string& prompt) {
  eraseShownLine();
  showPromptAndLine(prompt);
}

// Starts the line under the prompt laid out last, empty. Also the one way to empty the line being
// typed: libedit's rl_replace_line takes no empty line, and its rl_delete_text cannot delete the
// last character.
void LineEditor::startLine() {
  rl_callback_handler_install(shownPrompt_.c_str(),
                              [](char* line) { lineEditor().takeLine(line); });
  // libedit says the line is empty only after a key.
  rl_end = rl_point = 0;
}

void LineEditor::takeLine(char* line) {
  rl_callback_handler_remove();
  if (line == nullptr) {
    endOfInput_ = true;
  } else {
    line_ = line;
    std::free(line);
    // The cursor is on the row below the line now.
    const std::size_t width = displayWidth(shownPrompt_) + displayWidth(*line_);
    const std::size_t columns = terminalColumns();
    lastLineRows_ = promptAbove_.size() + std::max<std::size_t>(1, (width + columns - 1) / columns);
  }
}

void LineEditor::noteResize() const {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(resizePipe_[1], &byte, 1);
  errno = saved;
}

int LineEditor::resizeDescriptor() {
  if (resizePipe_[0] < 0 && ::pipe2(resizePipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction action {};
    action.sa_handler = [](int) { lineEditor().noteResize(); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
  }
  return resizePipe_[0];
}

void LineEditor::drainResizes() const {
  char bytes[64];
  while (::read(resizePipe_[0], bytes, sizeof bytes) > 0) {
  }
}

// Tab, in place of libedit's completion, which prints the names it lists as they are and draws
// its list over the lines it wrote: the line is completed as far as the entries agree, escaped, and
// when that adds nothing the entries are listed above it, escaped and fitted to the width.
int LineEditor::completeTyped() {
  const auto ring = [] { std::cout << '\a' << std::flush; };
  if (!completion_) {
    ring();
    return 0;
  }
  const std::string typed = typedText();
  const auto point = std::min(static_cast<std::size_t>(std::max(rl_point, 0)), typed.size());
  const PathCompletion completion = completePath(std::string_view(typed).substr(0, point),
                                                 completion_->startFolder, completion_->quoting);
  if (!completion.insertion.empty()) {
    // Erased from where the prompt begins, rows above the one typed on included, so the whole
    // prompt is drawn again: libedit would draw only its last row.
    eraseShownLine();
    rl_insert_text(completion.insertion.c_str());
    showPromptAndLine(wholePrompt_);
  } else if (!completion.choices.empty()) {
    std::vector<std::string> shown;
    for (const std::string& choice : completion.choices) shown.push_back(shownText(choice));
    printAboveInput([&] {
      for (const std::string& line : choiceLines(shown, terminalColumns()))
        std::cout << line << '\n';
    });
  } else {
    ring();
  }
  return 0;
}

void LineEditor::printAboveInput(const std::function<void()>& print) {
  const std::string typed = typedText();
  const int point = rl_point;
  eraseShownLine();
  lineDropped_ = false;
  print();
  std::cout.flush();
  // What was printed may have changed what the prompt says; the cursor is where the prompt
  // begins, so nothing is left to erase.
  const std::string prompt = watch_ != nullptr ? watch_->prompt(tick_) : wholePrompt_;
  if (std::exchange(lineDropped_, false) && watch_ != nullptr) {
    layOutPrompt(prompt);
    rl_callback_handler_remove();
    startLine();
    return;
  }
  rl_replace_line(typed.c_str(), 0);
  rl_point = point;
  showPromptAndLine(prompt);
}

void LineEditor::dropTypedAhead() {
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  readAhead_.clear();
  lineDropped_ = true;
}

void LineEditor::eraseLastLine() {
  if (lastLineRows_ == 0) return;
  std::cout << "\033[" << lastLineRows_ << "A\r\033[J";
  lastLineRows_ = 0;
}

// What the line is asked under, drawn again below it; on Ctrl-L on a screen cleared first.
void LineEditor::redraw(const LineWatch& watch, bool clear) {
  printAboveInput([&] {
    if (clear) std::cout << "\033[H\033[2J";
    if (watch.redraw) watch.redraw();
  });
}

// Lets libedit read a key and act on it. When the line is empty, libedit's callback returns
// without telling rl_end and rl_point, which then still hold the last line's: an empty line would
// be drawn again as that line, and Enter would run it again.
void LineEditor::readAKey() {
  rl_end = -1;
  rl_callback_read_char();
  if (rl_end < 0) rl_end = rl_point = 0;
}

// Feeds libedit the keys typed until a line or the end of input comes, while the watch's wake,
// resizes, interruptions and the ticks of its prompt are served.
void LineEditor::serveUntilLine(const LineWatch& watch, int resize) {
  while (!line_ && !endOfInput_) {
    const bool ticking = watch.keepTicking && watch.keepTicking();
    pollfd fds[4] = {{STDIN_FILENO, POLLIN, 0},
                     {resize, POLLIN, 0},
                     {interruptionDescriptor(), POLLIN, 0},
                     {watch.wakeDescriptor, POLLIN, 0}};
    const int count = watch.wakeDescriptor >= 0 ? 4 : 3;
    const int ready = ::poll(fds, count, ticking ? watch.tickMilliseconds : -1);
    if (interruption()) {
      std::cout << '\n';
      endOfInput_ = true;
      return;
    }
    if (ready < 0) continue;
    if (ready == 0) ++tick_;
    if (fds[1].revents & POLLIN) {
      drainResizes();
      rl_resize_terminal();
      redraw(watch, false);
    }
    const bool woken = count == 4 && (fds[3].revents & POLLIN) && watch.onWake;
    if (woken) watch.onWake();
    if (!line_ && !endOfInput_) {
      const std::string prompt = watch.prompt(tick_);
      if (prompt != wholePrompt_) redisplayWith(prompt);
    }
    // What woke may have dropped the keys typed ahead: asked again before a read that would wait.
    if (woken) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      readAKey();
      if (std::exchange(redrawAsked_, false) && !line_ && !endOfInput_) redraw(watch, true);
    }
  }
}

std::optional<std::string> LineEditor::read(const LineWatch& watch) {
  // Not flushed here: standard output is fully buffered in the terminal wizard, and libedit
  // flushes what waits with the prompt once the terminal is in its own mode, so that nobody can
  // type at it before; a Ctrl-D typed while the terminal is still between lines would be lost.
  initialize();
  const int resize = resizeDescriptor();
  // Our own handler tells of a resize; readline is asked to take the new size when it comes.
  rl_catch_sigwinch = 0;
  // Path completion for this line, when the watch asks for it; a dialog's line inside it
  // completes as its own watch says, and the outer line's completion comes back after it.
  std::optional<Completion> outerCompletion = std::exchange(
      completion_, watch.completeFrom
                       ? std::optional<Completion>({*watch.completeFrom, watch.completionQuoting})
                       : std::nullopt);

  line_.reset();
  endOfInput_ = false;
  tick_ = 0;
  layOutPrompt(watch.prompt(tick_));
  // A dialog may read a line of its own from a callback of this one's.
  const LineWatch* const outer = std::exchange(watch_, &watch);
  startLine();
  // The terminal is libedit's now; what waits shows, whether or not libedit wrote anything.
  std::fflush(stdout);
  serveUntilLine(watch, resize);
  // Gives the terminal back its settings, as the end of a line does.
  if (endOfInput_) rl_callback_handler_remove();
  watch_ = outer;
  completion_ = std::move(outerCompletion);
  if (endOfInput_) return std::nullopt;
  return line_;
}

}  // namespace

std::optional<std::string> readTerminalLine(const LineWatch& watch) {
  return lineEditor().read(watch);
}

std::optional<std::string> readTerminalLine(const std::string& prompt,
                                            const std::function<void()>& redraw) {
  LineWatch watch;
  watch.prompt = [prompt](int) { return prompt; };
  watch.redraw = redraw;
  return readTerminalLine(watch);
}

void printAboveInput(const std::function<void()>& print) { lineEditor().printAboveInput(print); }

void eraseLastLine() { lineEditor().eraseLastLine(); }

void dropTypedAhead() { lineEditor().dropTypedAhead(); }

void addToHistory(const std::string& line) { add_history(line.c_str()); }

}  // namespace host
