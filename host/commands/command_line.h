// The subcommands of installpane, each with its options declared once: the parser, the usage line,
// installpane --help, installpane help NAME and NAME --help all read the same table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// What an option's value must be. The parser takes a value only when it is one, and says which
// value it refused in the option's own line; the command reads it back through the option.
enum class ValueKind {
  kFlag,    // no value
  kText,    // any value that is not empty, or what the option's check takes
  kChoice,  // one of the alternatives its usage names ("json|path")
  kNumber,  // a decimal whole number in the option's range
};

struct Option {
  std::string_view name;   // "--target"
  std::string_view value;  // as the usage line names it ("DIR", "json|path"); empty for a flag
  const char* help;        // English, marked with noTr(); translated when shown
  bool repeats = false;
  ValueKind kind = ValueKind::kText;
  // English, marked with noTr(): the line for a choice or a number refused, %s its value as a JSON
  // string.
  const char* refusal = nullptr;
  std::int64_t least = 0, most = 0;  // a number's range
  // A text's own test: the whole line, in the user's language, that refuses value; none for a
  // value the option takes.
  std::optional<std::string> (*check)(std::string_view value) = nullptr;
};

// The options as their commands read them, each kind of value through its own handle.
struct Flag : Option {
  constexpr Flag(std::string_view name, const char* help)
      : Option{name, {}, help, false, ValueKind::kFlag} {}
};
struct TextOption : Option {
  constexpr TextOption(std::string_view name, std::string_view value, const char* help,
                       bool repeats = false,
                       std::optional<std::string> (*check)(std::string_view) = nullptr)
      : Option{name, value, help, repeats, ValueKind::kText, nullptr, 0, 0, check} {}
};
struct ChoiceOption : Option {
  constexpr ChoiceOption(std::string_view name, std::string_view choices, const char* help,
                         const char* refusal)
      : Option{name, choices, help, false, ValueKind::kChoice, refusal} {}
};
struct NumberOption : Option {
  constexpr NumberOption(std::string_view name, std::string_view value, const char* help,
                         std::int64_t least, std::int64_t most, const char* refusal)
      : Option{name, value, help, false, ValueKind::kNumber, refusal, least, most} {}
};

// What a subcommand takes besides its options; "--" ends the options for every subcommand.
struct Operands {
  std::string_view usage;  // "PATH...", "[NAME...]"; empty for none
  std::string_view noun;   // "PATH": what an argument after "--" is
  std::size_t least = 0;
  std::size_t most = 0;
};
inline constexpr std::size_t kAnyNumber = std::numeric_limits<std::size_t>::max();

struct Subcommand;

// A command line taken apart by its subcommand's table, every value one its option takes. An
// option of another table reads as not given.
class Arguments {
 public:
  bool has(const Flag& flag) const { return find(flag) != nullptr; }
  std::optional<std::string> value(const TextOption& option) const;
  // Every value of an option that repeats, in the order given.
  std::vector<std::string> values(const TextOption& option) const;
  // One of the option's choices.
  std::optional<std::string> value(const ChoiceOption& option) const;
  std::optional<std::int64_t> value(const NumberOption& option) const;

  std::vector<std::string> operands;

 private:
  friend std::optional<Arguments> parseArguments(const Subcommand& subcommand,
                                                 std::span<const std::string> args);
  const std::string* find(const Option& option) const;

  std::vector<std::pair<std::string_view, std::string>> given_;  // option name and value, in order
};

struct Subcommand {
  std::string_view name;
  const char* summary;      // one line, marked with noTr()
  const char* description;  // one paragraph, marked with noTr(); %s is the pane's class name
  std::span<const Option> options;
  Operands operands;
  std::string_view example;  // a command line, shown as it stands but for %@, the display name
  int (*run)(const Arguments& args);
};

// "usage: installpane NAME [--option VALUE]... [--] OPERANDS", untranslated but for "usage:",
// broken before an option where it would pass width columns.
std::string usageLine(const Subcommand& subcommand, std::size_t width = 100);

// installpane help NAME: the usage line, what it does, its options and an example.
std::string subcommandHelp(const Subcommand& subcommand);

// installpane --help: the usage, every subcommand with its summary, and the exit statuses.
std::string programHelp(std::span<const Subcommand> subcommands);

// Whether args, the arguments after a subcommand's name, ask for its help: --help or -h before any
// "--", after which arguments are taken as they stand.
bool asksForHelp(std::span<const std::string> args);

// args taken apart by the subcommand's table: an option's value is the next argument whatever it
// starts with (so that "--log -" and a folder named "-x" work), and after "--" every argument is an
// operand. None, after the one line of a usage error, for an unknown option, a missing or empty
// value, a value its option does not take, an option given twice that does not repeat, or too few
// or too many operands.
std::optional<Arguments> parseArguments(const Subcommand& subcommand,
                                        std::span<const std::string> args);

}  // namespace host
