// How the terminal wizard lays out its text: measured in display columns, fitted to the terminal's
// width, colour only where it is wanted, and the framed box of an alert.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The width assumed when the terminal does not tell its own.
inline constexpr std::size_t kTerminalColumns = 80;

// The columns of the terminal on standard output, or kTerminalColumns when it does not say.
std::size_t terminalColumns();

inline constexpr std::size_t kTerminalRows = 24;

// The rows of the terminal on standard output, or kTerminalRows when it does not say.
std::size_t terminalRows();

// The wizard writes UTF-8 in every locale, as its catalogues are UTF-8 and every name is shown
// as UTF-8 (or escaped): its frames and spinner are Unicode too, so that a locale that is not
// installed, or the C locale, shows one set of characters and not ASCII frames around Unicode
// dashes and ellipses.
struct TerminalStyle {
  bool colour = false;  // ANSI colours and bold

  // The style for standard output: colour on a terminal that supports it, with NO_COLOR unset.
  static TerminalStyle forStandardOutput();

  std::string bold(std::string_view text) const;
  std::string accent(std::string_view text) const;  // the selected entry
  std::string alarm(std::string_view text) const;   // alert titles
  std::string dim(std::string_view text) const;     // the keys
};

// A name, a path or a text that comes from outside the program, as the terminal shows it: each
// character that would act on the terminal (a control, DEL, a bidirectional control) and each byte
// that is not UTF-8 written visibly, as platform::visiblyEscaped writes them, so that it cannot
// move the cursor, erase or recolour a line, or reorder what follows. Line breaks are kept where
// the text is laid out in lines of its own (an alert's message). Escaped before it is measured.
enum class LineBreaks { kEscaped, kKept };
std::string shownText(std::string_view text, LineBreaks breaks = LineBreaks::kEscaped);

// The columns text takes on a terminal: two for East Asian wide and full-width characters, none for
// combining marks and format characters, one for the rest; a byte that is not UTF-8 takes one, as
// the U+FFFD it is shown as.
std::size_t displayWidth(std::string_view text);

struct KeyHint {
  std::string key;     // what to type
  std::string action;  // what it does, in the user's language
};

// One line of hints: "c continue   q quit".
std::string keyHints(const std::vector<KeyHint>& hints);

// The hints in lines of at most width columns, broken between hints, never between a key and
// what it does unless that alone is wider than the line.
std::vector<std::string> keyHintLines(const std::vector<KeyHint>& hints, std::size_t width);

// The labels padded to one width, so that what follows them starts in one column.
std::vector<std::string> alignedLabels(const std::vector<std::string>& labels);

// text broken into lines of at most width columns where ICU's line breaking allows it: at spaces,
// and in Chinese and Japanese also between characters, though never before closing punctuation
// (a colon, an ellipsis, a final quotation mark) or after opening punctuation, in any language.
// Each line break in text begins a line; the spaces at its start indent each of its lines. paths
// are texts inside text that are paths, each looked for after the one before: one that fits on a
// line is never broken, and is put on a line of its own when it does not fit on the rest of one;
// a longer one breaks only after its slashes. Any other word longer than width is cut between
// characters.
std::vector<std::string> wrapText(std::string_view text, std::size_t width,
                                  const std::vector<std::string>& paths = {});

// text in at most width columns: whole when it fits, else its start and its end with "…" between,
// so that both the volume and the last folder of a path stay readable.
std::string elideMiddle(std::string_view text, std::size_t width);

// label and then path, whole, in lines of at most columns: on the label's line when it fits there,
// else on a line of its own below the label, indented; a path longer than that line breaks only
// after its slashes, beside the label when the label leaves enough of the line.
std::vector<std::string> labelledPath(std::string_view label, std::string_view path,
                                      std::size_t columns);

// An alert as a framed box no wider than columns: the title in the top edge, the message wrapped
// inside, and the one button at the bottom right.
std::vector<std::string> frameAlert(const std::string& title, const std::string& message,
                                    const std::string& button, const TerminalStyle& style,
                                    std::size_t columns = kTerminalColumns);

// Names as ls lists them in a line of width columns: down each column and on to the next, each
// column as wide as its widest name with two spaces between, as many columns as fit; a name wider
// than the line alone on its own, which the terminal wraps. Every name is listed.
std::vector<std::string> choiceLines(const std::vector<std::string>& names, std::size_t width);

}  // namespace host
