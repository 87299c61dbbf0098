#include "host/terminal/terminal_text.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/text.h"

namespace host {
namespace {

// One character of text: where the next one starts, and the columns it takes.
struct Glyph {
  std::size_t end;
  std::size_t width;
};

std::size_t columnsOf(UChar32 c) {
  if (c < 0) return 1;  // shown as U+FFFD
  if (c == 0 || u_iscntrl(c)) return 0;
  const auto category = static_cast<UCharCategory>(u_charType(c));
  if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR)
    return 0;
  // Hangul vowels and final consonants join the syllable before them.
  if (c >= 0x1160 && c <= 0x11FF) return 0;
  const auto eastAsian =
      static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
  return eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
}

// The character of text that starts at offset.
Glyph glyphAt(std::string_view text, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  auto i = static_cast<int32_t>(offset);
  UChar32 c = 0;
  U8_NEXT(bytes, i, static_cast<int32_t>(text.size()), c);
  return {static_cast<std::size_t>(i), columnsOf(c)};
}

std::string wrapped(bool on, const char* code, std::string_view text) {
  if (!on) return std::string(text);
  return std::string("\033[") + code + "m" + std::string(text) + "\033[0m";
}

std::string repeat(const char* piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The longest prefix of text that fits width columns, not splitting a character, and keeping the
// combining marks of its last one; columns, when given, gets the columns it takes. Reads no further
// than the prefix and the character after it, so that cutting a long word into lines reads each
// character once.
std::size_t fittingBytes(std::string_view text, std::size_t width, std::size_t* columns = nullptr) {
  std::size_t used = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const Glyph glyph = glyphAt(text, offset);
    if (used + glyph.width > width) break;
    used += glyph.width;
    offset = glyph.end;
  }
  if (columns != nullptr) *columns = used;
  return offset;
}

// Where the longest suffix of text that fits width columns starts: the first character from which
// the rest fits, found going forward, so that the characters are those every other measure sees.
std::size_t fittingSuffix(std::string_view text, std::size_t width) {
  const std::size_t total = displayWidth(text);
  std::size_t before = 0;  // the columns ahead of offset
  std::size_t offset = 0;
  while (offset < text.size() && total - before > width) {
    const Glyph glyph = glyphAt(text, offset);
    before += glyph.width;
    offset = glyph.end;
  }
  // A mark cannot begin the suffix without its base.
  while (offset < text.size()) {
    const Glyph glyph = glyphAt(text, offset);
    if (glyph.width != 0) break;
    offset = glyph.end;
  }
  return offset;
}

ULineBreak lineBreakClass(UChar32 c) {
  if (c < 0) return U_LB_ALPHABETIC;
  return static_cast<ULineBreak>(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
}

// Whether a line may break between two characters with no space between them: only next to an
// ideograph or a kana, and never before what must not begin a line (closing punctuation, small
// kana, the prolonged sound mark, an ellipsis, a mark) nor after opening punctuation. Words of
// other scripts, Arabic and Hebrew among them, break only at spaces.
bool breaksBetween(UChar32 before, UChar32 after) {
  const ULineBreak a = lineBreakClass(before);
  const ULineBreak b = lineBreakClass(after);
  // Full-width punctuation counts as the ideographs it stands among.
  const auto ideographic = [](UChar32 c, ULineBreak type) {
    return type == U_LB_IDEOGRAPHIC || type == U_LB_CONDITIONAL_JAPANESE_STARTER ||
           (c >= 0 && columnsOf(c) == 2);
  };
  if (!ideographic(before, a) && !ideographic(after, b)) return false;
  switch (b) {
    case U_LB_CLOSE_PUNCTUATION:
    case U_LB_CLOSE_PARENTHESIS:
    case U_LB_EXCLAMATION:
    case U_LB_INFIX_NUMERIC:
    case U_LB_NONSTARTER:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_INSEPARABLE:
    case U_LB_COMBINING_MARK:
    case U_LB_ZWJ:
    case U_LB_GLUE:
      return false;
    default:
      break;
  }
  return a != U_LB_OPEN_PUNCTUATION && a != U_LB_QUOTATION && a != U_LB_GLUE;
}

// What a line may not be broken inside, and the spaces before it, which a break takes away: views
// into the text being laid out.
struct Piece {
  std::string_view separator;
  std::string_view text;
};

// One line of text, without its breaks, handed out piece by piece where it may break: a text of
// any length is laid out without a list of its pieces.
class Pieces {
 public:
  explicit Pieces(std::string_view text) : text_(text) {}

  std::optional<Piece> next() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text_.data());
    const auto length = static_cast<int32_t>(text_.size());
    auto i = static_cast<int32_t>(at_);
    while (i < length && text_[static_cast<std::size_t>(i)] == ' ') ++i;
    const std::string_view separator = text_.substr(at_, static_cast<std::size_t>(i) - at_);
    const auto start = static_cast<std::size_t>(i);
    UChar32 previous = U_SENTINEL;
    while (i < length && text_[static_cast<std::size_t>(i)] != ' ') {
      const int32_t here = i;
      UChar32 c = 0;
      U8_NEXT(bytes, i, length, c);
      if (previous != U_SENTINEL && breaksBetween(previous, c)) {
        i = here;
        break;
      }
      previous = c;
    }
    at_ = static_cast<std::size_t>(i);
    if (at_ == start) return std::nullopt;  // only spaces were left, or nothing
    return Piece{separator, text_.substr(start, at_ - start)};
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The pieces next gives, as many to a line as fit; at least one line. The spaces before the first
// piece indent each line; a piece wider than a line is cut between characters. Each piece is
// measured once and each character of a cut piece read once, so the cost is the text's length.
std::vector<std::string> fillLines(const std::function<std::optional<Piece>()>& next,
                                   std::size_t givenWidth) {
  const std::size_t width = std::max<std::size_t>(givenWidth, 1);
  std::vector<std::string> lines;
  std::string line;
  std::size_t used = 0;
  bool fresh = true;  // no piece on the line yet
  bool first = true;
  std::string_view indent;  // every line of a paragraph keeps the indent of its first
  const auto flush = [&] {
    lines.push_back(std::exchange(line, {}));
    used = 0;
    fresh = true;
  };
  for (std::optional<Piece> piece = next(); piece; piece = next()) {
    std::string_view separator = piece->separator;
    std::string_view text = piece->text;
    if (first) indent = separator;
    std::size_t textWidth = displayWidth(text);
    if (!fresh && used + displayWidth(separator) + textWidth > width) flush();
    if (fresh && !first) separator = indent;
    first = false;
    if (displayWidth(separator) >= width) separator = {};
    line += separator;
    used += displayWidth(separator);
    while (used + textWidth > width) {
      std::size_t columns = 0;
      std::size_t cut = fittingBytes(text, width - used, &columns);
      if (cut == 0 && used > 0) {
        flush();
        continue;
      }
      // A wide character in a narrower line still goes somewhere.
      if (cut == 0) {
        const Glyph wide = glyphAt(text, 0);
        cut = wide.end;
        columns = wide.width;
      }
      line += text.substr(0, cut);
      text.remove_prefix(cut);
      textWidth -= std::min(textWidth, columns);
      flush();
    }
    if (!text.empty()) {
      line += text;
      used += textWidth;
      fresh = false;
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> fillLines(std::string_view text, std::size_t width) {
  Pieces pieces(text);
  return fillLines([&pieces] { return pieces.next(); }, width);
}

}  // namespace

TerminalStyle TerminalStyle::forStandardOutput() {
  TerminalStyle style;
  const char* term = std::getenv("TERM");
  const bool capable = ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
                       std::strcmp(term, "dumb") != 0;
  style.colour = capable && std::getenv("NO_COLOR") == nullptr;
  const char* codeset = nl_langinfo(CODESET);
  style.unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  return style;
}

std::string TerminalStyle::bold(std::string_view text) const { return wrapped(colour, "1", text); }
std::string TerminalStyle::accent(std::string_view text) const {
  return wrapped(colour, "1;32", text);
}
std::string TerminalStyle::alarm(std::string_view text) const {
  return wrapped(colour, "1;31", text);
}
std::string TerminalStyle::dim(std::string_view text) const { return wrapped(colour, "2", text); }

std::size_t terminalColumns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kTerminalColumns;
}

std::size_t terminalRows() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) return size.ws_row;
  return kTerminalRows;
}

std::string shownText(std::string_view text, LineBreaks breaks) {
  if (breaks == LineBreaks::kEscaped) return platform::visiblyEscaped(text);
  std::string shown;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    shown += platform::visiblyEscaped(text.substr(start, end - start));
    if (end < text.size()) shown += '\n';
    start = end + 1;
  }
  return shown;
}

std::size_t displayWidth(std::string_view text) {
  std::size_t columns = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Glyph glyph = glyphAt(text, offset);
    columns += glyph.width;
    offset = glyph.end;
  }
  return columns;
}

std::string elideMiddle(std::string_view text, std::size_t width) {
  if (displayWidth(text) <= width) return std::string(text);
  if (width == 0) return {};
  constexpr std::string_view kEllipsis = "…";
  const std::size_t headBytes = fittingBytes(text, width / 2);
  // A wide character that did not fit the head leaves its column to the tail.
  const std::size_t tail = width - 1 - displayWidth(text.substr(0, headBytes));
  const std::size_t tailStart = fittingSuffix(text.substr(headBytes), tail) + headBytes;
  return std::string(text.substr(0, headBytes)) + std::string(kEllipsis) +
         std::string(text.substr(tailStart));
}

std::string keyHints(const std::vector<KeyHint>& hints) {
  std::string line;
  for (const KeyHint& hint : hints) {
    if (!line.empty()) line += "   ";
    line += hint.key + " " + hint.action;
  }
  return line;
}

std::vector<std::string> alignedLabels(const std::vector<std::string>& labels) {
  std::size_t widest = 0;
  for (const std::string& label : labels) widest = std::max(widest, displayWidth(label));
  std::vector<std::string> aligned;
  for (const std::string& label : labels) {
    aligned.push_back(label + std::string(widest + 1 - displayWidth(label), ' '));
  }
  return aligned;
}

std::vector<std::string> wrapText(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    for (std::string& line : fillLines(text.substr(start, end - start), width))
      lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> keyHintLines(const std::vector<KeyHint>& hints, std::size_t width) {
  // The pieces look into these: reserved, so that none moves.
  std::vector<std::string> wholes;
  wholes.reserve(hints.size());
  std::vector<Piece> pieces;
  for (const KeyHint& hint : hints) {
    const std::string& whole = wholes.emplace_back(hint.key + " " + hint.action);
    const std::size_t from = pieces.size();
    if (displayWidth(whole) > width) {
      Pieces parts(whole);
      for (std::optional<Piece> part = parts.next(); part; part = parts.next())
        pieces.push_back(*part);
    } else {
      pieces.push_back({{}, whole});
    }
    if (from != 0 && from < pieces.size()) pieces[from].separator = "   ";
  }
  std::size_t at = 0;
  return fillLines(
      [&]() -> std::optional<Piece> {
        if (at == pieces.size()) return std::nullopt;
        return pieces[at++];
      },
      width);
}

std::vector<std::string> withPath(std::string_view text, std::string_view path,
                                  std::size_t columns) {
  // Less than this of a path on the line says too little of it.
  constexpr std::size_t kFewestColumns = 24;
  std::vector<std::string> lines = wrapText(text, columns);
  const std::size_t used = displayWidth(lines.back()) + 1;
  const std::size_t room = columns > used ? columns - used : 0;
  if (room >= kFewestColumns || room >= displayWidth(path)) {
    lines.back() += ' ';
    lines.back() += elideMiddle(path, room);
  } else {
    lines.push_back(elideMiddle(path, columns));
  }
  return lines;
}

std::vector<std::string> frameAlert(const std::string& givenTitle, const std::string& givenMessage,
                                    const std::string& givenButton, const TerminalStyle& style,
                                    std::size_t columns) {
  // The pane's texts come from its bundle, which anyone may have written.
  const std::string title = shownText(givenTitle);
  const std::string message = shownText(givenMessage, LineBreaks::kKept);
  const std::string button = shownText(givenButton);
  const char* horizontal = style.unicode ? "─" : "-";
  const char* vertical = style.unicode ? "│" : "|";
  const char* topLeft = style.unicode ? "┌" : "+";
  const char* topRight = style.unicode ? "┐" : "+";
  const char* bottomLeft = style.unicode ? "└" : "+";
  const char* bottomRight = style.unicode ? "┘" : "+";

  // Between the frame and one space each side; a frame needs room for its corners and the button.
  const std::size_t widest = std::max<std::size_t>(columns, 16) - 4;
  std::vector<std::string> body = wrapText(message, widest);
  const std::string caption = "[ " + button + " ]";
  std::size_t inner = std::max(displayWidth(caption), displayWidth(title) + 2);
  for (const std::string& line : body) inner = std::max(inner, displayWidth(line));
  inner = std::min(inner, widest);

  std::vector<std::string> lines;
  const std::string shownTitle = title.substr(0, fittingBytes(title, widest - 2));
  const std::size_t titleWidth = displayWidth(shownTitle) + 2;
  lines.push_back(std::string(topLeft) + horizontal + " " + style.alarm(shownTitle) + " " +
                  repeat(horizontal, inner + 1 - titleWidth) + topRight);
  // Padding counts the visible text; shown may add colour codes around it.
  const auto row = [&](const std::string& text, const std::string& shown, bool alignRight) {
    const std::string padding(inner - std::min(inner, displayWidth(text)), ' ');
    return std::string(vertical) + " " + (alignRight ? padding + shown : shown + padding) + " " +
           vertical;
  };
  for (const std::string& line : body) lines.push_back(row(line, line, false));
  lines.push_back(row("", "", false));
  lines.push_back(row(caption, style.bold(caption), true));
  lines.push_back(std::string(bottomLeft) + repeat(horizontal, inner + 2) + bottomRight);
  return lines;
}

}  // namespace host
