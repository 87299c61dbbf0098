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
// libedit leaves the last line in its buffer until the next key of a new line is read.
bool gKeysRead = false;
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

void initializeLineEditor() {
  static bool initialized = false;
  if (initialized) return;
  initialized = true;
  rl_getc_function = readKey;
  rl_initialize();
}

// The prompt libedit shows now (rl_prompt is not kept by every version), and the line being read
// with the ticks so far, which give the prompt to show next.
std::string gShownPrompt;
const LineWatch* gWatch = nullptr;
int gTick = 0;

// The line being typed, as libedit holds it.
std::string typedText() {
  return gKeysRead && rl_line_buffer != nullptr
             ? std::string(rl_line_buffer, static_cast<std::size_t>(std::max(rl_end, 0)))
             : std::string();
}

// Takes the cursor back to where the prompt begins and erases from there to the end of the screen.
// libedit draws a line again as if the cursor stood there, and would write it after the old one.
void eraseShownLine() {
  const std::string typed = typedText();
  const auto point =
      std::min(static_cast<std::size_t>(std::max(gKeysRead ? rl_point : 0, 0)), typed.size());
  const std::size_t before =
      displayWidth(gShownPrompt) + displayWidth(std::string_view(typed).substr(0, point));
  const std::size_t rows = before / terminalColumns();
  std::cout << '\r';
  if (rows > 0) std::cout << "\033[" << rows << 'A';
  std::cout << "\033[J";
}

// Draws the prompt and the line again at once, in place of what was shown. Not rl_redisplay:
// libedit's only pushes the reprint key (^R, a history search in its emacs keys) to be read before
// the next key the user types.
void redisplayWith(const std::string& prompt) {
  eraseShownLine();
  gShownPrompt = prompt;
  rl_set_prompt(prompt.c_str());
  rl_forced_update_display();
}

void takeLine(char* line) {
  rl_callback_handler_remove();
  if (line == nullptr) {
    gEndOfInput = true;
  } else {
    gLine = line;
    std::free(line);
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
  const int point = gKeysRead ? rl_point : 0;
  eraseShownLine();
  print();
  std::cout.flush();
  rl_replace_line(typed.c_str(), 0);
  rl_point = point;
  // What was printed may have changed what the prompt says.
  if (gWatch != nullptr) {
    gShownPrompt = gWatch->prompt(gTick);
    rl_set_prompt(gShownPrompt.c_str());
  }
  // The cursor is where the prompt begins: nothing is left to erase.
  rl_forced_update_display();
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
      if (watch.onResize) printAboveInput(watch.onResize);
    }
    if (count == 4 && (fds[3].revents & POLLIN) && watch.onWake) watch.onWake();
    if (!gLine && !gEndOfInput) {
      const std::string prompt = watch.prompt(gTick);
      if (prompt != gShownPrompt) redisplayWith(prompt);
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      gKeysRead = true;
      rl_callback_read_char();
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
  gKeysRead = false;
  gTick = 0;
  gShownPrompt = watch.prompt(gTick);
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

std::optional<std::string> readTerminalLine(const std::string& prompt) {
  LineWatch watch;
  watch.prompt = [prompt](int) { return prompt; };
  return readTerminalLine(watch);
}

void addToHistory(const std::string& line) { add_history(line.c_str()); }

}  // namespace host
