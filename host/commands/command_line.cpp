#include "host/commands/command_line.h"

#include <algorithm>
#include <utility>

#include "finder/display_name.h"
#include "finder/profile.h"
#include "host/session/failure.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"
#include "host/terminal/terminal_text.h"
#include "platform/text.h"

namespace host {
namespace {

// Help fits the terminal it is shown on, and 80 columns elsewhere.
std::size_t helpWidth() { return terminalColumns(); }

std::string optionLabel(const Option& option) {
  std::string label(option.name);
  if (!option.value.empty()) label.append(" ").append(option.value);
  return label;
}

// The words of the usage line after "installpane".
std::vector<std::string> usageWords(const Subcommand& subcommand) {
  std::vector<std::string> words{std::string(subcommand.name)};
  for (const Option& option : subcommand.options) {
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal + string.
    std::string word = "[";
    word.append(optionLabel(option)).append(option.repeats ? "]..." : "]");
    words.push_back(std::move(word));
  }
  if (!subcommand.operands.usage.empty()) {
    words.emplace_back("[--]");
    words.emplace_back(subcommand.operands.usage);
  }
  return words;
}

std::string oneLineUsage(const Subcommand& subcommand) {
  std::string line = "installpane";
  for (const std::string& word : usageWords(subcommand)) line.append(" ").append(word);
  return fill(tr("usage: %s"), {line});
}

// The fewest columns a text beside its indent is wrapped to.
constexpr std::size_t kLeastTextColumns = 20;

// Where the later lines of a usage or a table's row start: at preferred columns, or, on a
// terminal too narrow for the widest word there, at a few.
std::size_t hangingIndent(std::size_t preferred, std::size_t widest, std::size_t width) {
  constexpr std::size_t kNarrowIndent = 4;
  return preferred + widest <= width ? preferred : std::min(preferred, kNarrowIndent);
}

// The paths a help text names (VOL/private/tmp/…, $XDG_STATE_HOME/…): the runs of the characters
// that make them up that hold a slash.
std::vector<std::string> pathsNamedIn(std::string_view text) {
  const auto inPath = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("$_./~-").find(c) != std::string_view::npos;
  };
  std::vector<std::string> paths;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && inPath(text[end])) ++end;
    const std::string_view run = text.substr(at, end - at);
    if (run.find('/') != std::string_view::npos) paths.emplace_back(run);
    at = end == at ? at + 1 : end;
  }
  return paths;
}

// text wrapped to width columns, each line after the first indented by indent columns; a path
// in it broken, where it must be, only after a slash.
void appendHanging(std::string& out, std::string_view text, std::size_t indent) {
  const std::size_t width = helpWidth();
  const std::vector<std::string> lines =
      wrapText(text, width > indent + kLeastTextColumns ? width - indent : kLeastTextColumns,
               pathsNamedIn(text));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(indent, ' ');
    out += lines[i];
    out += '\n';
  }
}

// Rows of a label and its text: the texts in a column beside the labels, or under each label
// where that column would leave them too little room.
void appendTable(std::string& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
  const bool beside = width + 4 + kLeastTextColumns <= helpWidth();
  const std::size_t indent = beside ? width + 4 : 6;
  for (const auto& [label, text] : rows) {
    out += "  " + label;
    if (beside) {
      out.append(width + 2 - displayWidth(label), ' ');
    } else {
      out += '\n';
      out.append(indent, ' ');
    }
    appendHanging(out, text, indent);
  }
}

// "usage: HEAD WORD...", broken before a word where it would pass width columns; later lines
// start under the first word, wherever the language puts "usage:".
std::string usageText(const std::string& head, std::span<const std::string> words,
                      std::size_t width) {
  std::string text = fill(tr("usage: %s"), {head});
  const std::size_t at = text.find(head);
  std::size_t widest = 0;
  for (const std::string& word : words) widest = std::max(widest, word.size());
  const std::size_t indent = hangingIndent(
      displayWidth(std::string_view(text).substr(0, at == std::string::npos ? 0 : at)) +
          head.size() + 1,
      widest, width);
  std::size_t column = displayWidth(text);
  for (const std::string& word : words) {
    if (column + 1 + word.size() > width && column > indent) {
      text += '\n';
      text.append(indent, ' ');
      column = indent;
    } else {
      text += ' ';
      ++column;
    }
    text += word;
    column += word.size();
  }
  return text;
}

// A command line in lines of at most width columns where it can be: whole when it fits, else
// broken at spaces outside quotes, each line but the last ending in " \\", so that a shell given
// the lines runs the one command.
std::vector<std::string> commandLines(std::string_view command, std::size_t width) {
  constexpr std::string_view kGoesOn = " \\";
  constexpr std::string_view kIndent = "  ";
  if (displayWidth(command) <= width) return {std::string(command)};
  std::vector<std::string> words(1);
  char quote = '\0';
  for (const char c : command) {
    if (quote == '\0' && c == ' ') {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    if (c == quote) {
      quote = '\0';
    } else if (quote == '\0' && (c == '\'' || c == '"')) {
      quote = c;
    }
    words.back() += c;
  }
  std::vector<std::string> lines{words.front()};
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (displayWidth(lines.back()) + 1 + displayWidth(words[i]) + kGoesOn.size() > width) {
      lines.back() += kGoesOn;
      lines.push_back(std::string(kIndent) + words[i]);
    } else {
      lines.back() += ' ' + words[i];
    }
  }
  return lines;
}

const Option* optionNamed(const Subcommand& subcommand, std::string_view name) {
  for (const Option& option : subcommand.options) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Whether a choice option names value among the alternatives of its usage.
bool isChoice(const Option& option, std::string_view value) {
  for (std::string_view rest = option.value;;) {
    const std::size_t bar = rest.find('|');
    if (rest.substr(0, bar) == value) return true;
    if (bar == std::string_view::npos) return false;
    rest.remove_prefix(bar + 1);
  }
}

// The line that refuses value for option; none when the option takes it.
std::optional<std::string> refusalOf(const Option& option, const std::string& value) {
  switch (option.kind) {
    case ValueKind::kFlag:
      break;
    case ValueKind::kText:
      if (option.check) return option.check(value);
      break;
    case ValueKind::kChoice:
      if (!isChoice(option, value)) return fill(tr(option.refusal), {jsonText(value)});
      break;
    case ValueKind::kNumber:
      if (!platform::wholeNumber(value, option.least, option.most)) {
        return fill(tr(option.refusal), {jsonText(value)});
      }
      break;
  }
  return std::nullopt;
}

}  // namespace

const std::string* Arguments::find(const Option& option) const {
  for (const auto& [name, value] : given_) {
    if (name == option.name) return &value;
  }
  return nullptr;
}

std::optional<std::string> Arguments::value(const TextOption& option) const {
  const std::string* found = find(option);
  return found ? std::optional(*found) : std::nullopt;
}

std::vector<std::string> Arguments::values(const TextOption& option) const {
  std::vector<std::string> found;
  for (const auto& [name, value] : given_) {
    if (name == option.name) found.push_back(value);
  }
  return found;
}

std::optional<std::string> Arguments::value(const ChoiceOption& option) const {
  const std::string* found = find(option);
  return found ? std::optional(*found) : std::nullopt;
}

std::optional<std::int64_t> Arguments::value(const NumberOption& option) const {
  const std::string* found = find(option);
  if (!found) return std::nullopt;
  return platform::wholeNumber(*found, option.least, option.most);
}

std::string usageLine(const Subcommand& subcommand, std::size_t width) {
  const std::vector<std::string> words = usageWords(subcommand);
  return usageText("installpane " + words[0], std::span(words).subspan(1), width);
}

std::string subcommandHelp(const Subcommand& subcommand) {
  std::string text = usageLine(subcommand, helpWidth()) + "\n";
  appendHanging(text, fill(tr(subcommand.description), {kPaneClassName}), 0);
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Option& option : subcommand.options) {
    rows.emplace_back(optionLabel(option), tr(option.help));
  }
  if (!subcommand.operands.usage.empty()) {
    rows.emplace_back("--", fill(tr("what follows is a %s even when it starts with -"),
                                 {subcommand.operands.noun}));
  }
  appendTable(text, rows);
  // The example whole, to be copied: on a line of its own when it does not fit beside its label,
  // on lines the shell joins again when it does not fit on one.
  const std::vector<std::string> example = commandLines(
      finder::withDisplayName(subcommand.example, finder::builtInPane().app.appDisplayName),
      helpWidth());
  std::string joined;
  for (const std::string& line : example) joined += (joined.empty() ? "" : "\n") + line;
  for (const std::string& line : wrapText(fill(tr("example: %s"), {joined}), helpWidth(), example))
    text += line + '\n';
  return text;
}

std::string programHelp(std::span<const Subcommand> subcommands) {
  const std::string head = "installpane SUBCOMMAND";
  const std::string usage = fill(tr("usage: %s"), {head});
  const std::vector<std::string> others{"installpane help [SUBCOMMAND]",
                                        "installpane SUBCOMMAND --help", "installpane --version"};
  std::size_t widest = 0;
  for (const std::string& other : others) widest = std::max(widest, other.size());
  // The other forms start under the first, unless the terminal is too narrow for that.
  const std::string indent(
      hangingIndent(displayWidth(std::string_view(usage).substr(0, usage.find(head))), widest,
                    helpWidth()),
      ' ');
  std::string text = usageText(head, std::vector<std::string>{"[ARG...]"}, helpWidth()) + "\n";
  for (const std::string& other : others) text += indent + other + "\n";
  text += '\n';
  text += tr("Subcommands:");
  text += '\n';
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Subcommand& subcommand : subcommands)
    rows.emplace_back(std::string(subcommand.name), tr(subcommand.summary));
  appendTable(text, rows);
  text += '\n';
  appendHanging(text,
                tr("Exit status: 0 finished, 1 output not written, 2 usage error, 3 cancelled by "
                   "the user, 128+N ended by signal N (130: interrupted). See installpane(1)."),
                0);
  return text;
}

bool asksForHelp(std::span<const std::string> args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

std::optional<Arguments> parseArguments(const Subcommand& subcommand,
                                        std::span<const std::string> args) {
  const std::string_view command = subcommand.name;
  const Operands& operands = subcommand.operands;
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // "-" alone names no option: it is an operand, as for most programs.
    const bool looksLikeOption = !optionsEnded && arg.size() > 1 && arg.front() == '-';
    const Option* option = looksLikeOption ? optionNamed(subcommand, arg) : nullptr;
    if (looksLikeOption && !option) {
      fail(command,
           operands.most > 0
               ? fill(tr("unknown option %s; an argument that starts with - goes after --"),
                      {jsonText(arg)})
               : fill(tr("unknown argument %s"), {jsonText(arg)}));
      return std::nullopt;
    }
    if (!option) {
      if (parsed.operands.size() == operands.most) {
        fail(command, operands.most > 0 ? oneLineUsage(subcommand)
                                        : fill(tr("unknown argument %s"), {jsonText(arg)}));
        return std::nullopt;
      }
      parsed.operands.push_back(arg);
      continue;
    }
    if (!option->repeats && parsed.find(*option)) {
      // TRANSLATORS: %s is an option of the command line, such as --target.
      fail(command, fill(tr("%s is given more than once"), {option->name}));
      return std::nullopt;
    }
    if (option->kind == ValueKind::kFlag) {
      parsed.given_.emplace_back(option->name, "");
      continue;
    }
    if (i + 1 == args.size() || args[i + 1].empty()) {
      // TRANSLATORS: %s is an option of the command line, such as --target.
      fail(command, fill(tr("%s needs a value"), {option->name}));
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (const std::optional<std::string> refusal = refusalOf(*option, value)) {
      fail(command, *refusal);
      return std::nullopt;
    }
    parsed.given_.emplace_back(option->name, value);
  }
  if (parsed.operands.size() < operands.least) {
    fail(command, oneLineUsage(subcommand));
    return std::nullopt;
  }
  return parsed;
}

}  // namespace host
