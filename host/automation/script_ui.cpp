#include "host/automation/script_ui.h"

#include <istream>
#include <ostream>
#include <string>

#include "host/automation/script_parser.h"
#include "host/automation/script_session.h"
#include "host/session/exit_status.h"
#include "host/session/failure.h"
#include "host/session/interruption.h"
#include "host/session/json_text.h"

namespace host {
namespace {

enum class LineRead { kLine, kTooLong, kEnd };

// The next line of in without its newline, or as much of it as kMaxLineBytes allows when it is
// longer: the rest is read and dropped, so a line of any length costs no more memory than that.
LineRead readLine(std::istream& in, std::string& text) {
  text.clear();
  std::streambuf& input = *in.rdbuf();
  bool any = false;
  bool tooLong = false;
  for (int c = input.sbumpc(); c != std::char_traits<char>::eof(); c = input.sbumpc()) {
    any = true;
    if (c == '\n') return tooLong ? LineRead::kTooLong : LineRead::kLine;
    if (text.size() < kMaxLineBytes) {
      text.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
  }
  if (!any) return LineRead::kEnd;
  return tooLong ? LineRead::kTooLong : LineRead::kLine;
}

}  // namespace

int runScriptUi(const SessionOptions& options, std::istream& in, std::ostream& out,
                std::ostream& err, bool echoCommands) {
  ScriptSession session(options);
  if (!session.isOpen()) return fail(err, options.command, session.openError());
  const WatchInterruptions watch;
  std::string text;
  bool quit = false;
  for (LineRead read = readLine(in, text); read != LineRead::kEnd && !interruption();
       read = readLine(in, text)) {
    if (read == LineRead::kTooLong) {
      // Its start is enough for the person reading the answer to tell which line it was.
      out << jsonLine(session.tooLong(text.substr(0, 64))) << std::endl;
    } else if (!std::holds_alternative<BlankLine>(parseScriptLine(text))) {
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (echoCommands) out << "> " << text << '\n';
      // Paths and typed text need not be UTF-8; such bytes are kept, and never end the run.
      out << jsonLine(session.answer(text, quit)) << std::endl;
    }
    if (!out || quit) break;
  }
  // A reader that went away fails the write with SIGPIPE, which says more than the failure.
  if (interruption()) return kExitSignalBase + interruption();
  if (!out) return kExitOutputFailed;
  // Input that ends before the pane was left forward has handed nothing off: a cancellation, as
  // quit there is.
  return session.endStatus();
}

}  // namespace host
