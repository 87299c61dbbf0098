/*
 * Turns one line into a command, an error or a blank without keeping anything between lines.
 * parseScriptLine cuts the line at its first space, finds the word in kWords and hands the rest to
 * that row's reader, which decides what argument is acceptable. Readers can tell a missing
 * argument from an empty one, so "browse" and "browse " differ.
 */
#include "host/automation/script_parser.h"

#include <charconv>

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

// What follows a command's word: none, or everything after its space.
using Argument = std::optional<std::string_view>;

ScriptLine noArgument(Kind kind, std::string_view word, const Argument& arg) {
  // Presence counts, not content: "quit " with a trailing space has an empty argument and is
  // refused.
  if (arg) return error(std::string(word) + " takes no argument");
  return command(kind);
}

ScriptLine enter(Kind kind, std::string_view word, const Argument& arg) {
  ScriptCommand parsed;
  parsed.kind = kind;
  // The direction keeps its default 0, which means forward; "enter back" gives 1.
  if (!arg) return parsed;
  if (*arg != "back") return error(std::string(word) + " takes no argument or \"back\"");
  parsed.direction = 1;
  return parsed;
}

ScriptLine entryNumber(Kind kind, std::string_view word, const Argument& arg) {
  if (!arg || arg->empty()) return error(std::string(word) + " needs an entry number");
  long index = 0;
  const char* end = arg->data() + arg->size();
  // Comparing stop with end refuses trailing characters: "3x" reads 3 but stops at the x. "+3" and
  // a second space before the digits fail outright, as from_chars skips neither.
  const auto [stop, failure] = std::from_chars(arg->data(), end, index);
  // Tested before the malformed case, so that digits too large for a long are not reported as a
  // missing number.
  if (failure == std::errc::result_out_of_range) return error("no such entry number");
  // from_chars takes a minus sign; an entry number has none.
  if (failure != std::errc() || stop != end || (*arg)[0] == '-') {
    return error(std::string(word) + " needs an entry number");
  }
  ScriptCommand parsed;
  parsed.kind = kind;
  parsed.index = index;
  return parsed;
}

// Typed text as it stands, none typed being the empty text.
ScriptLine typedText(Kind kind, std::string_view /*word*/, const Argument& arg) {
  return command(kind, std::string(arg.value_or("")));
}

// A path as it stands; none cancels the panel.
ScriptLine panelAnswer(Kind kind, std::string_view word, const Argument& arg) {
  if (!arg) return command(kind);
  // An empty path is refused here, so that a stray space after the word does not pass for a
  // cancellation.
  if (arg->empty()) return error(std::string(word) + " needs a path, or nothing to cancel");
  return command(kind, std::string(*arg));
}

// A folder, or "none" for no target volume.
ScriptLine destination(Kind kind, std::string_view word, const Argument& arg) {
  if (!arg || arg->empty()) return error(std::string(word) + " needs a folder or \"none\"");
  // Only the exact word leaves the argument unset; "None" or "none " is taken as a folder.
  if (*arg == "none") return command(kind);
  return command(kind, std::string(*arg));
}

struct Word {
  std::string_view word;
  Kind kind;
  ScriptLine (*read)(Kind kind, std::string_view word, const Argument& arg);
};

// Words match whole and by case, so the order of rows does not matter and "enter-nowait" is not
// mistaken for "enter".
constexpr Word kWords[] = {
    {"title", Kind::kTitle, noArgument},
    {"enter", Kind::kEnter, enter},
    {"enter-nowait", Kind::kEnterNoWait, noArgument},
    {"wait", Kind::kWait, noArgument},
    {"choose", Kind::kChoose, entryNumber},
    {"type", Kind::kType, typedText},
    {"browse", Kind::kBrowse, panelAnswer},
    {"forward", Kind::kForward, noArgument},
    {"back", Kind::kBack, noArgument},
    {"target", Kind::kTarget, destination},
    {"state", Kind::kState, noArgument},
    {"quit", Kind::kQuit, noArgument},
};

}  // namespace

ScriptLine parseScriptLine(std::string_view line) {
  // Dropped before the blank test, so that a lone carriage return counts as a blank line.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (isBlank(line)) return BlankLine{};

  // A tab does not end the word: "wait" followed by a tab is an unknown command.
  const std::size_t space = line.find(' ');
  const std::string_view word = line.substr(0, space);
  Argument arg;
  if (space != std::string_view::npos) arg = line.substr(space + 1);

  for (const Word& known : kWords) {
    if (known.word == word) return known.read(known.kind, word, arg);
  }
  // A line such as " quit" gets here: its space is at 0, which leaves an empty word.
  if (word.empty()) return error("a command begins with its name");
  return error("unknown command: " + std::string(word));
}

}  // namespace host
