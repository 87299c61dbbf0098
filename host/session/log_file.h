// Where the system log's lines of a run go: standard error, or a file of the user's, so that an
// interactive run keeps them off the wizard's screen.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace host {

// The name that chooses standard error for --log.
inline constexpr char kLogToStandardError[] = "-";

// $XDG_STATE_HOME/installpane/installpane.log, the state folder being ~/.local/state when
// XDG_STATE_HOME is unset or not an absolute path; empty when no home folder is known either.
std::string defaultLogPath();

class RunLog {
 public:
  // chosen: a path or kLogToStandardError, as --log gives it; when none, the default file for an
  // interactive run and standard error for the others. When a file cannot be opened safely, the
  // lines go to standard error and problem() says why; for an interactive run
  // they go nowhere instead (onScreen()), for its user interface to show them: on standard error
  // they would come in the middle of its screen.
  RunLog(const std::optional<std::string>& chosen, bool interactive);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  std::ostream& stream();
  // The file's path; empty when the lines go to standard error.
  const std::string& path() const { return path_; }
  // Why the file is not used, in one sentence for the user; empty when it is or none was asked for.
  const std::string& problem() const { return problem_; }
  // Whether the lines are the user interface's to show.
  bool onScreen() const { return onScreen_; }

 private:
  int descriptor_ = -1;
  std::string path_;
  std::string problem_;
  bool onScreen_ = false;
  std::unique_ptr<std::streambuf> buffer_;
  std::unique_ptr<std::ostream> stream_;
};

}  // namespace host
