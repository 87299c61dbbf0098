#include "host/terminal/line_editor.h"

#include <editline/readline.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// readline calls back with plain functions; the line it hands over and the folder completion
// starts from wait here.
std::optional<std::string> gLine;
bool gEndOfInput = false;
std::string gCompletionStart;
std::vector<std::string> gCompletions;

// Every key libedit reads comes through here. Ctrl-D is the end of input: libedit's callback
// interface reads it on an empty line as nothing, and never reports it.
int readKey(FILE*) {
  unsigned char key = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got == 1 && key != '\x04') return key;
    if (got < 0 && errno == EINTR && !interruption()) continue;
    gEndOfInput = true;
    return EOF;
  }
}

// Ctrl-L, asked for while libedit reads a key; served once it has returned.
bool gRedrawAsked = false;

int askForRedraw(int, int) {
  gRedrawAsked = true;
  return 0;
}

void initializeLineEditor() {
  static bool initialized = false;
  if (initialized) return;
  initialized = true;
  rl_getc_function = readKey;
  rl_initialize();
  // In place of libedit's own clear-screen, which draws the prompt alone on an empty screen.
  rl_add_defun("installpane-redraw", askForRedraw, '\f');
}

// The prompt as the terminal shows it now: the rows above the one the line is typed on, and that
// row's prompt, which libedit shows (rl_prompt is not kept by every version). The whole prompt
// and the line being read with the ticks so far give the prompt to show next.
std::string gWholePrompt;
std::vector<std::string> gPromptAbove;
std::string gShownPrompt;
const LineWatch* gWatch = nullptr;
int gTick = 0;
// The rows the line read last took, its prompt's included.
std::size_t gLastLineRows = 0;

// The line being typed, as libedit holds it.
std::string typedText() {
  return rl_line_buffer != nullptr
             ? std::string(rl_line_buffer, static_cast<std::size_t>(std::max(rl_end, 0)))
             : std::string();
}

// The rows from where the prompt begins to the cursor, with the typed text up to point.
std::size_t rowsBefore(std::string_view typed, std::size_t point) {
  const std::size_t before =
      displayWidth(gShownPrompt) + displayWidth(typed.substr(0, std::min(point, typed.size())));
  return gPromptAbove.size() + before / terminalColumns();
}

// Takes the cursor back to where the prompt begins and erases from there to the end of the screen.
// libedit draws a line again as if the cursor stood there, and would write it after the old one.
void eraseShownLine() {
  const std::size_t rows = rowsBefore(typedText(), static_cast<std::size_t>(std::max(rl_point, 0)));
  std::cout << '\r';
  if (rows > 0) std::cout << "\033[" << rows << 'A';
  std::cout << "\033[J";
}

// Lays prompt out at the terminal's width now: a prompt wider than the row goes on rows of its
// own, wrapped where its text may break (a colon never starts a row), and its last row is the one
// typed on. The rows above are printed; libedit is given the last.
void layOutPrompt(const std::string& prompt) {
  gWholePrompt = prompt;
  gPromptAbove.clear();
  gShownPrompt = prompt;
  const std::size_t columns = terminalColumns();
  if (displayWidth(prompt) < columns) return;
  std::vector<std::string> rows = wrapText(prompt, columns > 2 ? columns - 1 : 1);
  gShownPrompt = rows.back() + (prompt.ends_with(' ') ? " " : "");
  rows.pop_back();
  gPromptAbove = std::move(rows);
  for (const std::string& row : gPromptAbove) std::cout << row << '\n';
}

// Shows prompt and the line being typed at the cursor, where the prompt begins.
void showPromptAndLine(const std::string& prompt) {
  layOutPrompt(prompt);
  rl_set_prompt(gShownPrompt.c_str());
  rl_forced_update_display();
}

// Draws the prompt and the line again at once, in place of what was shown. Not rl_redisplay:
// libedit's only pushes the reprint key (^R, a history search in its emacs keys) to be read before
// the next key the user types.
void redisplayWith(const std::string& prompt) {
  eraseShownLine();
  showPromptAndLine(prompt);
}

void takeLine(char* line) {
  rl_callback_handler_remove();
  if (line == nullptr) {
    gEndOfInput = true;
  } else {
    gLine = line;
    std::free(line);
    // The cursor is on the row below the line now.
    const std::size_t width = displayWidth(gShownPrompt) + displayWidth(*gLine);
    const std::size_t columns = terminalColumns();
    gLastLineRows = gPromptAbove.size() + std::max<std::size_t>(1, (width + columns - 1) / columns);
  }
}

// A resize is told through a pipe, so that the wait for input wakes for it; readline's own
// handler would only take note of the new width.
int gResizePipe[2] = {-1, -1};

void noteResize(int) {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(gResizePipe[1], &byte, 1);
  errno = saved;
}

int resizeDescriptor() {
  if (gResizePipe[0] < 0 && ::pipe2(gResizePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction action {};
    action.sa_handler = noteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGWINCH, &action, nullptr);
  }
  return gResizePipe[0];
}

void drainResizes() {
  char bytes[64];
  while (::read(gResizePipe[0], bytes, sizeof bytes) > 0) {
  }
}

char* nextCompletion(const char*, int state) {
  static std::size_t next = 0;
  if (state == 0) next = 0;
  if (next >= gCompletions.size()) return nullptr;
  return ::strdup(gCompletions[next++].c_str());
}

// The whole line is one path: readline is told to break it nowhere, and the matches are ours, so
// that neither readline nor libedit quotes or splits at the spaces every such path has.
char** completePath(const char* text, int, int) {
  rl_attempted_completion_over = 1;
  gCompletions = pathCompletions(text, gCompletionStart);
  // A folder's completion ends in its slash; nothing is put after a file's either.
  rl_completion_append_character = '\0';
  return rl_completion_matches(text, nextCompletion);
}

}  // namespace

void printAboveInput(const std::function<void()>& print) {
  const std::string typed = typedText();
  const int point = rl_point;
  eraseShownLine();
  print();
  std::cout.flush();
  rl_replace_line(typed.c_str(), 0);
  rl_point = point;
  // What was printed may have changed what the prompt says; the cursor is where the prompt
  // begins, so nothing is left to erase.
  showPromptAndLine(gWatch != nullptr ? gWatch->prompt(gTick) : gWholePrompt);
}

void eraseLastLine() {
  if (gLastLineRows == 0) return;
  std::cout << "\033[" << gLastLineRows << "A\r\033[J";
  gLastLineRows = 0;
}

namespace {

// Path completion for one line, when the watch asks for it; the editor's own settings come back
// after the line.
class PathCompletion {
 public:
  explicit PathCompletion(const std::optional<std::string>& startFolder)
      : on_(startFolder.has_value()) {
    if (!on_) return;
    static char kNoBreaks[] = "";
    gCompletionStart = *startFolder;
    rl_completer_word_break_characters = kNoBreaks;
    rl_basic_word_break_characters = kNoBreaks;
    rl_attempted_completion_function = completePath;
  }
  ~PathCompletion() {
    if (!on_) return;
    rl_completer_word_break_characters = savedBreaks_;
    rl_basic_word_break_characters = savedBasicBreaks_;
    rl_attempted_completion_function = savedCompletion_;
  }
  PathCompletion(const PathCompletion&) = delete;
  PathCompletion& operator=(const PathCompletion&) = delete;

 private:
  bool on_;
  // const in readline and not in libedit: kept as whichever it is.
  decltype(rl_completer_word_break_characters) savedBreaks_ = rl_completer_word_break_characters;
  // libedit splits words at these, not at the completer's.
  decltype(rl_basic_word_break_characters) savedBasicBreaks_ = rl_basic_word_break_characters;
  rl_completion_func_t* savedCompletion_ = rl_attempted_completion_function;
};

// What the line is asked under, drawn again below it; on Ctrl-L on a screen cleared first.
void redraw(const LineWatch& watch, bool clear) {
  printAboveInput([&] {
    if (clear) std::cout << "\033[H\033[2J";
    if (watch.redraw) watch.redraw();
  });
}

// Lets libedit read a key and act on it. When the line is empty, libedit's callback returns
// without telling rl_end and rl_point, which then still hold the last line's: an empty line would
// be drawn again as that line, and Enter would run it again.
void readAKey() {
  rl_end = -1;
  rl_callback_read_char();
  if (rl_end < 0) rl_end = rl_point = 0;
}

// Feeds libedit the keys typed until a line or the end of input comes, while the watch's wake,
// resizes, interruptions and the ticks of its prompt are served.
void serveUntilLine(const LineWatch& watch, int resize) {
  while (!gLine && !gEndOfInput) {
    const bool ticking = watch.keepTicking && watch.keepTicking();
    pollfd fds[4] = {{STDIN_FILENO, POLLIN, 0},
                     {resize, POLLIN, 0},
                     {interruptionDescriptor(), POLLIN, 0},
                     {watch.wakeDescriptor, POLLIN, 0}};
    const int count = watch.wakeDescriptor >= 0 ? 4 : 3;
    const int ready = ::poll(fds, count, ticking ? watch.tickMilliseconds : -1);
    if (interruption()) {
      std::cout << '\n';
      gEndOfInput = true;
      return;
    }
    if (ready < 0) continue;
    if (ready == 0) ++gTick;
    if (fds[1].revents & POLLIN) {
      drainResizes();
      rl_resize_terminal();
      redraw(watch, false);
    }
    const bool woken = count == 4 && (fds[3].revents & POLLIN) && watch.onWake;
    if (woken) watch.onWake();
    if (!gLine && !gEndOfInput) {
      const std::string prompt = watch.prompt(gTick);
      if (prompt != gWholePrompt) redisplayWith(prompt);
    }
    // What woke may have dropped the keys typed ahead: asked again before a read that would wait.
    if (woken) continue;
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      readAKey();
      if (std::exchange(gRedrawAsked, false) && !gLine && !gEndOfInput) redraw(watch, true);
    }
  }
}

}  // namespace

std::optional<std::string> readTerminalLine(const LineWatch& watch) {
  // Not flushed here: standard output is fully buffered in the terminal wizard, and libedit
  // flushes what waits with the prompt once the terminal is in its own mode, so that nobody can
  // type at it before; a Ctrl-D typed while the terminal is still between lines would be lost.
  initializeLineEditor();
  const int resize = resizeDescriptor();
  // Our own handler tells of a resize; readline is asked to take the new size when it comes.
  rl_catch_sigwinch = 0;
  const PathCompletion completion(watch.completeFrom);

  gLine.reset();
  gEndOfInput = false;
  gTick = 0;
  // libedit starts the line empty, and says so only after a key.
  rl_end = rl_point = 0;
  layOutPrompt(watch.prompt(gTick));
  // A dialog may read a line of its own from a callback of this one's.
  const LineWatch* const outer = std::exchange(gWatch, &watch);
  rl_callback_handler_install(gShownPrompt.c_str(), takeLine);
  // The terminal is libedit's now; what waits shows, whether or not libedit wrote anything.
  std::fflush(stdout);
  serveUntilLine(watch, resize);
  // Gives the terminal back its settings, as the end of a line does.
  if (gEndOfInput) rl_callback_handler_remove();
  gWatch = outer;
  if (gEndOfInput) return std::nullopt;
  return gLine;
}

std::optional<std::string> readTerminalLine(const std::string& prompt,
                                            const std::function<void()>& redraw) {
  LineWatch watch;
  watch.prompt = [prompt](int) { return prompt; };
  watch.redraw = redraw;
  return readTerminalLine(watch);
}

void addToHistory(const std::string& line) { add_history(line.c_str()); }

}  // namespace host
