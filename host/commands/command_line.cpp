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

// text wrapped to width columns, each line after the first indented by indent columns.
void appendHanging(std::string& out, std::string_view text, std::size_t indent) {
  const std::size_t width = helpWidth();
  const std::vector<std::string> lines = wrapText(text, width > indent + 20 ? width - indent : 20);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.append(indent, ' ');
    out += lines[i];
    out += '\n';
  }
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
  const std::string head = "installpane " + words[0];
  std::string text = fill(tr("usage: %s"), {head});
  // Later lines start under the subcommand's first option, wherever the language puts "usage:".
  const std::size_t at = text.find(head);
  const std::size_t indent =
      displayWidth(std::string_view(text).substr(0, at == std::string::npos ? 0 : at)) +
      head.size() + 1;
  std::size_t column = displayWidth(text);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (column + 1 + words[i].size() > width && column > indent) {
      text += '\n';
      text.append(indent, ' ');
      column = indent;
    } else {
      text += ' ';
      ++column;
    }
    text += words[i];
    column += words[i].size();
  }
  return text;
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
  std::size_t width = 0;
  for (const auto& row : rows) width = std::max(width, row.first.size());
  for (const auto& [label, help] : rows) {
    text += "  " + label;
    text.append(width + 2 - label.size(), ' ');
    appendHanging(text, help, width + 4);
  }
  // The example whole, to be copied: on a line of its own when it does not fit beside its label.
  const std::string example =
      finder::withDisplayName(subcommand.example, finder::builtInPane().app.appDisplayName);
  for (const std::string& line :
       wrapText(fill(tr("example: %s"), {example}), helpWidth(), {example}))
    text += line + '\n';
  return text;
}

std::string programHelp(std::span<const Subcommand> subcommands) {
  const std::string usage = fill(tr("usage: %s"), {"installpane SUBCOMMAND [ARG...]"});
  const std::size_t at = usage.find("installpane");
  const std::string indent(displayWidth(std::string_view(usage).substr(0, at)), ' ');
  std::string text = usage + "\n" + indent + "installpane help [SUBCOMMAND]\n" + indent +
                     "installpane SUBCOMMAND --help\n" + indent + "installpane --version\n\n" +
                     tr("Subcommands:") + "\n";
  std::size_t width = 0;
  for (const Subcommand& subcommand : subcommands) width = std::max(width, subcommand.name.size());
  for (const Subcommand& subcommand : subcommands) {
    text += "  ";
    text += subcommand.name;
    text.append(width + 2 - subcommand.name.size(), ' ');
    appendHanging(text, tr(subcommand.summary), width + 4);
  }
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
