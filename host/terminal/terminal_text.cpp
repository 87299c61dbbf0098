#include "host/terminal/terminal_text.h"

#include <sys/ioctl.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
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

// Whether a character sits among Chinese and Japanese text, which may break between any two of its
// characters; full-width punctuation counts as the ideographs it stands among.
bool ideographic(UChar32 c) {
  if (c < 0) return false;
  const auto type = static_cast<ULineBreak>(u_getIntPropertyValue(c, UCHAR_LINE_BREAK));
  return type == U_LB_IDEOGRAPHIC || type == U_LB_CONDITIONAL_JAPANESE_STARTER || columnsOf(c) == 2;
}

// Closing punctuation, final quotation marks among them, which ICU lets begin a line after a
// space (French spaces its guillemets); the opening kind, which it lets end one.
bool closing(UChar32 c) {
  const auto category = static_cast<UCharCategory>(u_charType(c));
  return category == U_END_PUNCTUATION || category == U_FINAL_PUNCTUATION;
}
bool opening(UChar32 c) {
  const auto category = static_cast<UCharCategory>(u_charType(c));
  return category == U_START_PUNCTUATION || category == U_INITIAL_PUNCTUATION;
}

// Where ICU's line breaking (Unicode's line breaking algorithm) lets a line of text break, as byte
// offsets after the first: it never puts closing punctuation, a colon or an ellipsis at a line's
// start in any language, nor opening punctuation at its end. Spaces only, when ICU cannot say.
std::vector<std::size_t> lineBreakOpportunities(std::string_view text) {
  std::vector<std::size_t> breaks;
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::BreakIterator> lines(
      icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) lines->setText(utext, status);
  // The iterator keeps a clone of its own.
  utext_close(utext);
  if (U_FAILURE(status)) {
    for (std::size_t i = 1; i < text.size(); ++i) {
      if (text[i - 1] == ' ' && text[i] != ' ') breaks.push_back(i);
    }
    return breaks;
  }
  for (int32_t at = lines->next();
       at != icu::BreakIterator::DONE && at < static_cast<int32_t>(text.size());
       at = lines->next()) {
    breaks.push_back(static_cast<std::size_t>(at));
  }
  return breaks;
}

// What a line may not be broken inside, and the spaces before it, which a break takes away.
struct Piece {
  std::string separator;
  std::string text;
};

// Where a path lies in a paragraph, in bytes.
struct PathSpan {
  std::size_t begin;
  std::size_t end;
};

// One line of text, without its breaks, cut where it may break: where ICU allows it after spaces,
// and between characters only next to Chinese or Japanese; words of other scripts, Arabic and
// Hebrew among them, stay whole, and so do hyphenated words and options. A path breaks only after
// its slashes, and only when it is wider than width, so that one that fits on a line stays whole.
std::vector<Piece> breakable(std::string_view text, const std::vector<PathSpan>& paths = {},
                             std::size_t width = 0) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  const auto before = [&](std::size_t at) {
    auto i = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_PREV(bytes, 0, i, c);
    return c;
  };
  const auto after = [&](std::size_t at) {
    auto i = static_cast<int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    return c;
  };
  const std::size_t indent = std::min(text.find_first_not_of(' '), text.size());
  const std::size_t room = width > indent ? width - indent : 1;
  std::vector<std::size_t> cuts;
  auto path = paths.begin();
  for (const std::size_t at : lineBreakOpportunities(text)) {
    while (path != paths.end() && path->end <= at) ++path;
    if (path != paths.end() && path->begin < at) continue;  // inside a path: after its slashes
    std::size_t word = at;
    while (word > 0 && text[word - 1] == ' ') --word;
    if (word == 0 || closing(after(at)) || opening(before(word))) continue;
    if (word < at || ideographic(before(at)) || ideographic(after(at))) cuts.push_back(at);
  }
  for (const PathSpan& span : paths) {
    // ICU breaks nowhere before a slash, not even after a space.
    if (span.begin > indent && text[span.begin - 1] == ' ') cuts.push_back(span.begin);
    if (displayWidth(text.substr(span.begin, span.end - span.begin)) <= room) continue;
    for (std::size_t at = span.begin + 1; at < span.end; ++at) {
      if (text[at - 1] == '/') cuts.push_back(at);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  cuts.push_back(text.size());

  std::vector<Piece> pieces;
  std::string separator(indent, ' ');
  std::size_t start = indent;
  for (const std::size_t cut : cuts) {
    if (cut <= start) continue;
    std::size_t end = cut;
    // The spaces a break may take away go before the next piece; a path's own stay in it.
    const bool spaceBreak = text[cut - 1] == ' ';
    if (spaceBreak) {
      while (end > start && text[end - 1] == ' ') --end;
    }
    if (end > start) {
      pieces.push_back(
          {std::exchange(separator, {}), std::string(text.substr(start, end - start))});
    }
    separator += std::string(cut - end, ' ');
    start = cut;
  }
  return pieces;
}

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
  std::string indent;  // every line of a paragraph keeps the indent of its first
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

std::vector<std::string> fillLines(const std::vector<Piece>& pieces, std::size_t width) {
  auto next = pieces.begin();
  return fillLines(
      [&]() -> std::optional<Piece> {
        if (next == pieces.end()) return std::nullopt;
        return *next++;
      },
      width);
}

}  // namespace

TerminalStyle TerminalStyle::forStandardOutput() {
  TerminalStyle style;
  const char* term = std::getenv("TERM");
  const bool capable = ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
                       std::strcmp(term, "dumb") != 0;
  style.colour = capable && std::getenv("NO_COLOR") == nullptr;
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

std::vector<std::string> wrapText(std::string_view text, std::size_t width,
                                  const std::vector<std::string>& paths) {
  std::vector<std::string> lines;
  auto path = paths.begin();
  std::size_t searchFrom = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::vector<PathSpan> spans;
    while (path != paths.end()) {
      const std::size_t at = path->empty() ? std::string_view::npos : text.find(*path, searchFrom);
      if (at == std::string_view::npos) {
        ++path;
        continue;
      }
      if (at + path->size() > end) break;  // in a later paragraph
      spans.push_back({at - start, at - start + path->size()});
      searchFrom = at + path->size();
      ++path;
    }
    for (std::string& line :
         fillLines(breakable(text.substr(start, end - start), spans, width), width))
      lines.push_back(std::move(line));
    start = end + 1;
    searchFrom = std::max(searchFrom, start);
  }
  return lines;
}

std::vector<std::string> keyHintLines(const std::vector<KeyHint>& hints, std::size_t width) {
  std::vector<Piece> pieces;
  for (const KeyHint& hint : hints) {
    const std::string whole = hint.key + " " + hint.action;
    std::vector<Piece> parts =
        displayWidth(whole) > width ? breakable(whole) : std::vector<Piece>{{std::string(), whole}};
    if (!pieces.empty()) parts.front().separator = "   ";
    pieces.insert(pieces.end(), parts.begin(), parts.end());
  }
  return fillLines(pieces, width);
}

std::vector<std::string> labelledPath(std::string_view label, std::string_view path,
                                      std::size_t columns) {
  // Less than this beside the label says too little of a path broken there.
  constexpr std::size_t kFewestColumns = 24;
  constexpr std::size_t kIndent = 2;
  const std::size_t labelWidth = displayWidth(label);
  const std::size_t pathWidth = displayWidth(path);
  const std::vector<std::string> paths{std::string(path)};
  std::vector<std::string> lines;
  if (labelWidth + pathWidth <= columns) return {std::string(label) + std::string(path)};
  // Whole on a line of its own, else broken after its slashes beside the label or below it.
  if (pathWidth + kIndent > columns && columns >= labelWidth + kFewestColumns) {
    const std::vector<std::string> broken = wrapText(path, columns - labelWidth, paths);
    for (std::size_t i = 0; i < broken.size(); ++i)
      lines.push_back((i == 0 ? std::string(label) : std::string(labelWidth, ' ')) + broken[i]);
    return lines;
  }
  const std::string_view bare = label.substr(0, label.find_last_not_of(' ') + 1);
  lines.emplace_back(bare);
  const std::size_t indent = columns > kIndent + 1 ? kIndent : 0;
  for (const std::string& line : wrapText(path, columns - indent, paths))
    lines.push_back(std::string(indent, ' ') + line);
  return lines;
}

std::vector<std::string> frameAlert(const std::string& givenTitle, const std::string& givenMessage,
                                    const std::string& givenButton, const TerminalStyle& style,
                                    std::size_t columns) {
  // The pane's texts come from its bundle, which anyone may have written.
  const std::string title = shownText(givenTitle);
  const std::string message = shownText(givenMessage, LineBreaks::kKept);
  const std::string button = shownText(givenButton);
  constexpr const char* horizontal = "─";
  constexpr const char* vertical = "│";
  constexpr const char* topLeft = "┌";
  constexpr const char* topRight = "┐";
  constexpr const char* bottomLeft = "└";
  constexpr const char* bottomRight = "┘";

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

std::vector<std::string> choiceLines(const std::vector<std::string>& names, std::size_t width) {
  constexpr std::size_t kGap = 2;
  std::vector<std::size_t> widths;
  widths.reserve(names.size());
  for (const std::string& name : names) widths.push_back(displayWidth(name));
  // The most columns that fit, from as many as a line could hold down to one.
  std::size_t columns = std::max<std::size_t>(std::min(names.size(), width / (1 + kGap) + 1), 1);
  std::size_t rows = names.size();
  std::vector<std::size_t> columnWidths;
  for (; columns > 1; --columns) {
    rows = (names.size() + columns - 1) / columns;
    // Fewer columns than asked for when the last would be empty.
    if ((columns - 1) * rows >= names.size()) continue;
    columnWidths.assign(columns, 0);
    for (std::size_t i = 0; i < names.size(); ++i)
      columnWidths[i / rows] = std::max(columnWidths[i / rows], widths[i]);
    std::size_t used = kGap * (columns - 1);
    for (const std::size_t column : columnWidths) used += column;
    if (used <= width) break;
  }
  if (columns <= 1) return names;
  std::vector<std::string> lines(rows);
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string& line = lines[i % rows];
    const std::size_t column = i / rows;
    line += names[i];
    if (column + 1 < columns && i + rows < names.size())
      line += std::string(columnWidths[column] - widths[i] + kGap, ' ');
  }
  return lines;
}

}  // namespace host
