/*
 * Forks a child with pipes for its standard streams and drives it from a poll loop in the calling
 * thread. launch prepares the environment, forks and hands the parent its pipe ends, while
 * becomeChild sets up the child and runs a Body: an exec or a piece of the test. Child then owns
 * the pid and the descriptors, and its step feeds input, gathers output, sends due signals and
 * reaps. runToEnd repeats step until the end or the deadline; Session spreads the same steps over
 * its methods. The child must be reaped before its ending is read.
 */
#include "tests/support/process_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace process_run {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the child runs once its descriptors, folder and user are set.
using Body = std::function<void(char** envp)>;

// Rounded up, so that 0.4 ms left is a wait of 1 ms; rounded down it would be 0 and the callers
// would spin until the time came. A time already past gives 0.
milliseconds until(Clock::time_point then, Clock::time_point now) {
  return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(then - now));
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The test's environment without what the options take away or set, then what they set.
std::vector<std::string> environmentFor(const Options& options) {
  std::vector<std::string> names = options.unsetEnvironment;
  for (const std::string& entry : options.setEnvironment) names.push_back(nameOf(entry));
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::find(names.begin(), names.end(), nameOf(*entry)) == names.end()) {
      entries.emplace_back(*entry);
    }
  }
  entries.insert(entries.end(), options.setEnvironment.begin(), options.setEnvironment.end());
  return entries;
}

void closeBoth(int fds[2]) {
  for (int k = 0; k < 2; ++k) {
    if (fds[k] >= 0) ::close(fds[k]);
    fds[k] = -1;
  }
}

bool inputIsPiped(const Options& options) {
  return options.input.kind == Input::Kind::kText || options.input.kind == Input::Kind::kMade;
}

// In the child: the file at path opened as descriptor fd, or the child ends as exec would fail.
void openAs(const std::string& path, int flags, int fd) {
  const int opened = ::open(path.c_str(), flags);
  if (opened < 0) ::_exit(127);
  // Where fd was closed the file may have taken its number already.
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void becomeChild(const Options& options, int in[2], int out[2], int err[2],
                              char** envp, const Body& body) {
  ::setpgid(0, 0);
  // An ignored SIGPIPE would be inherited through exec and change how the program fails.
  ::signal(SIGPIPE, SIG_DFL);
  if (inputIsPiped(options)) {
    ::dup2(in[0], STDIN_FILENO);
  } else if (options.input.kind == Input::Kind::kFile) {
    openAs(options.input.text, O_RDONLY, STDIN_FILENO);
  } else {
    ::close(STDIN_FILENO);
  }
  if (options.output.kind == Output::Kind::kPipe) {
    ::dup2(out[1], STDOUT_FILENO);
  } else if (options.output.kind == Output::Kind::kFile) {
    openAs(options.output.path, O_WRONLY, STDOUT_FILENO);
  } else {
    ::close(STDOUT_FILENO);
  }
  // Standard error comes after standard output because it may be a copy of what descriptor 1 has
  // just become.
  if (!options.errorsIntoOutput) {
    ::dup2(err[1], STDERR_FILENO);
  } else if (options.output.kind == Output::Kind::kClosed) {
    ::close(STDERR_FILENO);
  } else {
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
  }
  // Close-on-exec is not enough here, for a body run in the child may never exec. A copy of in[1]
  // left open would keep the child's own input from ever ending.
  for (int* fds : {in, out, err}) {
    for (int k = 0; k < 2; ++k) {
      if (fds[k] > STDERR_FILENO) ::close(fds[k]);
    }
  }
  // The folder is entered, like the files above are opened, with the test's own rights; the user
  // changes last. Status 125 tells a failed change of user from the 127 of a failed setup or exec.
  if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0) ::_exit(127);
  if (options.user && !becomeUser(*options.user)) ::_exit(125);
  body(envp);
  ::_exit(127);
}

// A started child and the test's ends of its pipes (-1 where there is none).
struct Started {
  pid_t child = -1;
  int in = -1, out = -1, err = -1;
  std::string failure;
};

Started launch(const Options& options, const Body& body) {
  // The strings and the pointers to them are built before the fork, since allocating memory
  // between fork and exec is not safe. The vector must not change after its pointers are taken.
  std::vector<std::string> environment = environmentFor(options);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // The -1 marks a pipe not yet made: when the second pipe2 fails, closeBoth closes the first pair
  // and skips the other two.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  Started started;
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    started.failure = std::string("no pipe: ") + std::strerror(errno);
    for (int* fds : {in, out, err}) closeBoth(fds);
    return started;
  }
  started.child = ::fork();
  if (started.child < 0) {
    started.failure = std::string("no fork: ") + std::strerror(errno);
    for (int* fds : {in, out, err}) closeBoth(fds);
    return started;
  }
  if (started.child == 0) becomeChild(options, in, out, err, envp.data(), body);
  // Set here too, so that the group exists before the parent may have to kill it.
  ::setpgid(started.child, started.child);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // The write end does not block, so a long input goes in as far as the pipe has room. A blocking
  // write could wait on a child that is itself waiting for its full output to be read.
  if (inputIsPiped(options)) {
    ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    started.in = in[1];
  } else {
    ::close(in[1]);
  }
  if (options.output.kind == Output::Kind::kPipe) {
    started.out = out[0];
  } else {
    ::close(out[0]);
  }
  // Kept even when errors go into the output: the child then holds no write end, so the first read
  // finds the end and closes it.
  started.err = err[0];
  return started;
}

// A child that ends before reading all its input must not take the test down with SIGPIPE.
class SigpipeIgnored {
 public:
  // The disposition belongs to the whole process, so the earlier one is put back when the scope
  // ends.
  SigpipeIgnored() : previous_(::signal(SIGPIPE, SIG_IGN)) {}
  ~SigpipeIgnored() { ::signal(SIGPIPE, previous_); }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  sighandler_t previous_;
};

// How a child ended, once it was reaped.
struct Ending {
  bool reaped = false;
  int status = 0;
  rusage usage{};
};

bool reapNow(pid_t child, Ending& ending) {
  if (ending.reaped) return true;
  // wait4 returns 0 while the child runs. An error other than EINTR, such as no such child, counts
  // as reaped, or the callers' loops would go on waiting for something that cannot come.
  const pid_t got = ::wait4(child, &ending.status, WNOHANG, &ending.usage);
  ending.reaped = got == child || (got < 0 && errno != EINTR);
  return ending.reaped;
}

// The negative pid reaches the child's process group, and so what it started there; the second
// kill reaches the child itself if it leads no group. Nothing is sent once it was reaped, because
// the kernel may have given its number to another process.
void killAndReap(pid_t child, Ending& ending) {
  if (ending.reaped) return;
  ::kill(-child, SIGKILL);
  ::kill(child, SIGKILL);
  while (::wait4(child, &ending.status, 0, &ending.usage) < 0 && errno == EINTR) {
  }
  ending.reaped = true;
}

Result notStarted(const std::string& failure) {
  Result result;
  result.failure = failure;
  return result;
}

void fillIn(Result& result, const Ending& ending) {
  // A run killed at the limit keeps exitCode -1, even if the child managed to exit just before the
  // kill.
  if (!result.timedOut && WIFEXITED(ending.status)) result.exitCode = WEXITSTATUS(ending.status);
  if (WIFSIGNALED(ending.status)) result.signal = WTERMSIG(ending.status);
  result.peakKiB = ending.usage.ru_maxrss;
}

// Feeds a started child its input, reads both its outputs as they come, sends the signal when it
// is due, and reaps it once it has ended and closed its outputs.
class Child {
 public:
  Child(const Options& options, const Started& started)
      : options_(options),
        pid_(started.child),
        in_(started.in),
        out_(started.out),
        err_(started.err),
        next_(options.input.kind == Input::Kind::kMade ? options.input.next : nullptr),
        holdOpen_(options.input.heldOpen),
        start_(Clock::now()) {
    if (options.input.kind == Input::Kind::kText) pending_ = options.input.text;
    // A limit of zero closes the pipe before any output is waited for.
    if (options_.outputUpTo == std::size_t{0}) closeFd(out_);
    // Pieces are fetched and an empty input is closed right here, so a child given no text sees
    // the end of its input at once, unless it is held open.
    refill();
  }
  ~Child() {
    killAndReap(pid_, ending_);
    closeAll();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  Result& result() { return result_; }
  bool reaped() const { return ending_.reaped; }
  bool reapNow() { return process_run::reapNow(pid_, ending_); }
  // Whether it has ended, without reaping it: until then its process group cannot be another's.
  bool ended() const {
    if (ending_.reaped) return true;
    // With WNOHANG, waitid also returns 0 for a child still running and leaves si_pid at 0, hence
    // the cleared structure and the comparison of pids.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid_;
  }
  void kill() { killAndReap(pid_, ending_); }

  // Waits at most until then for one of: input taken, output come, the signal due. True once the
  // child is reaped.
  bool step(Clock::time_point then) {
    const Clock::time_point now = Clock::now();
    milliseconds wait = until(then, now);
    // A signal due sooner than the deadline shortens the wait: with 60 s left and a signal due in
    // 50 ms, poll sleeps 50 ms at most. Count 0 stands for the signal itself, and count n for
    // entry n - 1 of the burst.
    if (std::optional<Clock::time_point> due = signalDue(now)) {
      if (*due <= now) {
        ::kill(pid_, signalsSent_ == 0 ? options_.signal->number
                                       : options_.signal->burst[signalsSent_ - 1].first);
        ++signalsSent_;
        lastSentAt_ = now;
        // The next of a burst is not kept waiting for output that may not come.
        due = signalDue(now);
      }
      if (due) wait = std::min(wait, until(*due, now));
    }
    // A child is reaped only from here, after both outputs closed. One that ended while something
    // it started still holds an output is therefore waited for until that closes too or the
    // caller's deadline comes. With no descriptor left to wake poll, the end is looked for every 5
    // ms or sooner.
    if (out_ < 0 && err_ < 0 && !inputPending()) {
      // Both outputs closed; the child may still be on its way out, or may go on without them.
      if (reapNow()) return true;
      ::poll(nullptr, 0, static_cast<int>(std::min(wait, milliseconds(5)).count()));
      return reapNow();
    }
    transfer(wait);
    return false;
  }

  // More input after what is pending; false when the input is closed.
  bool queue(const std::string& text) {
    if (in_ < 0) return false;
    // What already went in is dropped first, so that fed_ can start again at 0 and still point at
    // the first byte not yet written.
    pending_.erase(0, fed_);
    fed_ = 0;
    pending_ += text;
    return true;
  }
  bool inputOpen() const { return in_ >= 0; }
  // More than a question: it may ask the maker for its next piece, or close an input that has come
  // to its end.
  bool inputPending() {
    refill();
    return in_ >= 0 && fed_ < pending_.size();
  }
  // The input ends once what is pending went in.
  void endInput() {
    holdOpen_ = false;
    refill();
  }

  // The time it ran and how it ended; closes what is left open.
  Result finish() {
    closeAll();
    result_.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start_);
    fillIn(result_, ending_);
    // The result is moved out, so this may be called once; Session keeps what it gets for later
    // questions.
    return std::move(result_);
  }

 private:
  // When the next signal is to go, once the output the first waits for came; nothing once all
  // went.
  std::optional<Clock::time_point> signalDue(Clock::time_point now) {
    // The signal and its burst make burst.size() + 1 sends: with a burst of two, counts 0, 1 and 2
    // each send one, and 3 stops.
    if (!options_.signal || signalsSent_ > options_.signal->burst.size() || ending_.reaped) {
      return std::nullopt;
    }
    // The gap runs from when the last signal really went, so a late one pushes back those after
    // it.
    if (signalsSent_ > 0) return lastSentAt_ + options_.signal->burst[signalsSent_ - 1].second;
    if (!armedAt_) {
      const std::string& once = options_.signal->once;
      // All the output so far is searched, so a marker that came split over two reads is still
      // found.
      if (!once.empty() && result_.out.find(once) == std::string::npos &&
          result_.err.find(once) == std::string::npos) {
        return std::nullopt;
      }
      // Set once, so the wait is not begun again by later output and the callback below runs a
      // single time.
      armedAt_ = now;
      if (options_.signal->seen) options_.signal->seen(result_.out, result_.err);
    }
    return *armedAt_ + options_.signal->after;
  }

  void transfer(milliseconds wait) {
    std::vector<pollfd> ready;
    if (inputPending()) ready.push_back({in_, POLLOUT, 0});
    if (out_ >= 0) ready.push_back({out_, POLLIN, 0});
    if (err_ >= 0) ready.push_back({err_, POLLIN, 0});
    // A timeout or an interrupted poll just returns; the caller checks its deadline and steps
    // again.
    if (::poll(ready.data(), ready.size(), static_cast<int>(wait.count())) <= 0) return;
    for (const pollfd& one : ready) {
      // Any event counts, not just the one asked for: a pipe closed at the other end may report
      // only POLLHUP or POLLERR, and the read or write below then finds that out and closes it.
      if (one.revents == 0) continue;
      if (one.fd == in_) {
        feed();
      } else if (one.fd == out_) {
        drain(out_, result_.out, options_.outputUpTo);
      } else {
        drain(err_, result_.err, std::nullopt);
      }
    }
  }

  // Asks for the next piece once the one before went in; closes the input at its end, unless it
  // is held open.
  void refill() {
    while (in_ >= 0 && fed_ == pending_.size()) {
      pending_.clear();
      fed_ = 0;
      if (next_) {
        pending_.assign(next_());
        if (!pending_.empty()) return;
        // The maker is dropped at its first empty piece and not asked again; the input then
        // closes, or stays open if held.
        next_ = nullptr;
      }
      if (holdOpen_) return;
      closeFd(in_);
    }
  }

  void feed() {
    // The pipe may take only a part. If 65536 of 100000 bytes go in, fed_ becomes 65536 and the
    // next call writes from there. The callers make sure something is pending, so a write of
    // nothing does not pass for a closed input.
    const ssize_t put = ::write(in_, pending_.data() + fed_, pending_.size() - fed_);
    if (put < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (put <= 0) {
      // The child will read no more (EPIPE): its input ends.
      closeFd(in_);
      return;
    }
    fed_ += static_cast<std::size_t>(put);
  }

  static void drain(int& fd, std::string& into, std::optional<std::size_t> upTo) {
    char buffer[65536];
    // With a limit of 10 and 4 bytes held, at most 6 are read, so the subtraction cannot wrap.
    // There is one read per call, made after poll reported the descriptor, so this blocking pipe
    // does not stall the loop.
    const std::size_t room = upTo ? *upTo - into.size() : sizeof buffer;
    const ssize_t got = ::read(fd, buffer, std::min(room, sizeof buffer));
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (got > 0) into.append(buffer, static_cast<std::size_t>(got));
    if (got <= 0 || (upTo && into.size() >= *upTo)) closeFd(fd);
  }

  static void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    // The mark keeps a second call from closing a descriptor that has since been given the same
    // number.
    fd = -1;
  }
  void closeAll() {
    for (int* fd : {&in_, &out_, &err_}) closeFd(*fd);
  }

  // A reference, so the options must outlive the child.
  const Options& options_;
  const pid_t pid_;
  int in_, out_, err_;
  std::string pending_;
  std::size_t fed_ = 0;
  std::function<std::string_view()> next_;
  bool holdOpen_;
  std::size_t signalsSent_ = 0;
  Clock::time_point lastSentAt_;
  std::optional<Clock::time_point> armedAt_;
  const Clock::time_point start_;
  Ending ending_;
  Result result_;
};

Result runToEnd(const Options& options, const Body& body) {
  const Started started = launch(options, body);
  if (!started.failure.empty()) return notStarted(started.failure);
  const SigpipeIgnored ignored;
  Child child(options, started);
  const Clock::time_point deadline = Clock::now() + options.limit;
  // The deadline is looked at only after a step, so a child found ended in the last step counts as
  // ended and not as timed out.
  while (!child.step(deadline)) {
    if (Clock::now() >= deadline) {
      child.result().timedOut = true;
      child.kill();
      break;
    }
  }
  return child.finish();
}

// The caller owns words and argv, because the Body refers to them and to path; they must live
// until launch has forked. Building them here leaves the child nothing to allocate before execve.
Body execution(const std::string& path, const std::vector<std::string>& args,
               std::vector<std::string>& words, std::vector<char*>& argv) {
  words = {path};
  words.insert(words.end(), args.begin(), args.end());
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return [&path, &argv](char** envp) { ::execve(path.c_str(), argv.data(), envp); };
}

// The environment is installed by hand, as no exec does it for the body. Ending with _exit skips
// the exit handlers and does not write out stdio buffers copied from the test a second time. The
// Body refers to body, which must live until the fork.
Body inChild(const std::function<void()>& body) {
  return [&body](char** envp) {
    environ = envp;
    try {
      body();
    } catch (...) {
      ::_exit(124);
    }
    ::_exit(0);
  };
}

}  // namespace

Result run(const std::string& path, const std::vector<std::string>& args, const Options& options) {
  std::vector<std::string> words;
  std::vector<char*> argv;
  return runToEnd(options, execution(path, args, words, argv));
}

Result runInChild(const std::function<void()>& body, const Options& options) {
  return runToEnd(options, inChild(body));
}

// Holds its own copy of the options, since Child keeps a reference to them and the session may
// outlive the caller's. options is declared before child and so destroyed after it. Living behind
// a pointer, the state keeps its address when the session moves.
struct Session::State {
  explicit State(const Options& given) : options(given) { options.input.heldOpen = true; }

  Options options;
  std::optional<Child> child;
  std::string failure;
  std::size_t lineStart = 0;  // where the next line of the output begins
  std::optional<Result> ended;

  void start(const Body& body) {
    const Started started = launch(options, body);
    failure = started.failure;
    if (failure.empty()) child.emplace(options, started);
  }
  bool live() const { return child.has_value() && !ended; }
  Result end() {
    // finish empties the child's result, so from here on out and err must read this copy.
    ended = child->finish();
    return *ended;
  }
};

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}

Session::Session(const std::string& path, const std::vector<std::string>& args,
                 const Options& options)
    : state_(std::make_unique<State>(options)) {
  std::vector<std::string> words;
  std::vector<char*> argv;
  state_->start(execution(path, args, words, argv));
}

Session Session::inChild(const std::function<void()>& body, const Options& options) {
  auto state = std::make_unique<State>(options);
  state->start(process_run::inChild(body));
  return Session(std::move(state));
}

Session::Session(Session&&) noexcept = default;
Session::~Session() = default;

const std::string& Session::failure() const { return state_->failure; }
pid_t Session::pid() const { return state_->child ? state_->child->pid() : -1; }

bool Session::send(const std::string& text, milliseconds within) {
  // The text is queued whole. What does not go in within the time stays pending and is written by
  // later steps, so sending it again after a false could give the child the text twice.
  if (!state_->live() || !state_->child->queue(text)) return false;
  const SigpipeIgnored ignored;
  const Clock::time_point deadline = Clock::now() + within;
  Child& child = *state_->child;
  while (child.inputPending() && Clock::now() < deadline && !child.reaped()) child.step(deadline);
  return !child.inputPending() && child.inputOpen();
}

std::optional<std::string> Session::nextLine(milliseconds within) {
  if (!state_->live()) return std::nullopt;
  const SigpipeIgnored ignored;
  const Clock::time_point deadline = Clock::now() + within;
  Child& child = *state_->child;
  for (;;) {
    const std::string& out = child.result().out;
    // Searched before the child or the clock is checked, so lines already received are given even
    // after it ended. For "ab\ncd" the first call gives "ab" and moves lineStart to 3; "cd" has no
    // newline and is not returned, but out still shows it.
    if (const std::size_t end = out.find('\n', state_->lineStart); end != std::string::npos) {
      std::string line = out.substr(state_->lineStart, end - state_->lineStart);
      state_->lineStart = end + 1;
      return line;
    }
    if (child.reaped() || Clock::now() >= deadline) return std::nullopt;
    child.step(deadline);
  }
}

bool Session::running() {
  if (!state_->live()) return false;
  const SigpipeIgnored ignored;
  // A step without waiting, which takes in output that has come and sends a signal that is due.
  state_->child->step(Clock::now());
  return !state_->child->ended();
}

// A reference taken before finish or stop should not be used afterwards, because the string behind
// it is moved away then.
const std::string& Session::out() const {
  static const std::string none;
  if (state_->ended) return state_->ended->out;
  return state_->child ? state_->child->result().out : none;
}
const std::string& Session::err() const {
  static const std::string none;
  if (state_->ended) return state_->ended->err;
  return state_->child ? state_->child->result().err : none;
}

Result Session::finish() {
  if (state_->ended) return *state_->ended;
  if (!state_->child) return notStarted(state_->failure);
  const SigpipeIgnored ignored;
  Child& child = *state_->child;
  // Must come before the loop: a child that reads to the end of its input would otherwise wait
  // until the limit.
  child.endInput();
  const Clock::time_point deadline = Clock::now() + state_->options.limit;
  while (!child.step(deadline)) {
    if (Clock::now() >= deadline) {
      child.result().timedOut = true;
      child.kill();
      break;
    }
  }
  return state_->end();
}

Result Session::stop() {
  if (state_->ended) return *state_->ended;
  if (!state_->child) return notStarted(state_->failure);
  state_->child->kill();
  return state_->end();
}

Result awaitEnd(pid_t child, milliseconds limit) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + limit;
  Result result;
  Ending ending;
  // There are no descriptors to watch here, so the child is looked at every 5 ms. Nothing reads
  // its output; the caller must do so if it could fill up.
  while (!reapNow(child, ending)) {
    if (Clock::now() >= deadline) {
      result.timedOut = true;
      killAndReap(child, ending);
      break;
    }
    ::poll(nullptr, 0, 5);
  }
  result.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  fillIn(result, ending);
  return result;
}

bool becomeUser(uid_t user) {
  // The groups go first, because once the user is changed the process no longer has the right to
  // change them. Real, effective and saved ids are all set, so that none is left to switch back
  // to.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kNogroup, kNogroup, kNogroup) == 0 &&
         ::setresuid(user, user, user) == 0 && ::geteuid() == user;
}

bool runnableBy(const std::string& path, uid_t user) {
  // access asks for the real user, which becomeUser has changed too. A child that could not change
  // user ends with 125 and so counts as not able to run it.
  const Result tried = runInChild([&path] { ::_exit(::access(path.c_str(), X_OK) == 0 ? 0 : 1); },
                                  Options().withUser(user));
  return tried.exitCode == 0 && tried.signal == 0 && !tried.timedOut && tried.failure.empty();
}

std::string describe(const Result& result) {
  if (!result.failure.empty()) return "not started: " + result.failure;
  // Asked before the signal, since a child killed at the limit also carries signal 9.
  if (result.timedOut) {
    return "killed after the limit of " + std::to_string(result.took.count()) + " ms";
  }
  if (result.signal != 0) return "signal " + std::to_string(result.signal);
  return "exit " + std::to_string(result.exitCode);
}

}  // namespace process_run
