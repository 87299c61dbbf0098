#include "host/automation/script_parser.h"

#include <charconv>
#include <limits>

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

ScriptLine command(Kind kind, std::optional<std::string> argument = std::nullopt) {
  ScriptCommand parsed;
  parsed.kind = kind;
  parsed.argument = std::move(argument);
  return parsed;
}

ScriptLine error(std::string message) { return ScriptError{std::move(message)}; }

ScriptLine noArgument(Kind kind, std::string_view word,
                      const std::optional<std::string_view>& arg) {
  if (arg) return error(std::string(word) + " takes no argument");
  return command(kind);
}

ScriptLine enter(Kind kind, std::string_view word, const std::optional<std::string_view>& arg) {
  ScriptCommand parsed;
  parsed.kind = kind;
  if (!arg) return parsed;
  if (*arg != "back") return error(std::string(word) + " takes no argument or \"back\"");
  parsed.direction = 1;
  return parsed;
}

ScriptLine choose(const std::optional<std::string_view>& arg) {
  if (!arg || arg->empty()) return error("choose needs an entry number");
  long index = 0;
  const char* end = arg->data() + arg->size();
  const auto [stop, failure] = std::from_chars(arg->data(), end, index);
  if (failure == std::errc::result_out_of_range) return error("no such entry number");
  // from_chars takes a minus sign; an entry number has none.
  if (failure != std::errc() || stop != end || (*arg)[0] == '-') {
    return error("choose needs an entry number");
  }
  ScriptCommand parsed;
  parsed.kind = Kind::kChoose;
  parsed.index = index;
  return parsed;
}

}  // namespace

ScriptLine parseScriptLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (isBlank(line)) return BlankLine{};

  const std::size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  std::optional<std::string_view> arg;
  if (space != std::string_view::npos) arg = line.substr(space + 1);

  if (word == "title") return noArgument(Kind::kTitle, word, arg);
  if (word == "enter") return enter(Kind::kEnter, word, arg);
  if (word == "enter-nowait") return noArgument(Kind::kEnterNoWait, word, arg);
  if (word == "wait") return noArgument(Kind::kWait, word, arg);
  if (word == "choose") return choose(arg);
  if (word == "type") return command(Kind::kType, std::string(arg.value_or("")));
  if (word == "browse") {
    if (!arg) return command(Kind::kBrowse);
    if (arg->empty()) return error("browse needs a path, or nothing to cancel");
    return command(Kind::kBrowse, std::string(*arg));
  }
  if (word == "forward") return noArgument(Kind::kForward, word, arg);
  if (word == "back") return noArgument(Kind::kBack, word, arg);
  if (word == "target") {
    if (!arg || arg->empty()) return error("target needs a folder or \"none\"");
    if (*arg == "none") return command(Kind::kTarget);
    return command(Kind::kTarget, std::string(*arg));
  }
  if (word == "state") return noArgument(Kind::kState, word, arg);
  if (word == "quit") return noArgument(Kind::kQuit, word, arg);
  if (word.empty()) return error("a command begins with its name");
  return error("unknown command: " + std::string(word));
}

}  // namespace host
