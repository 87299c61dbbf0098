#include "host/terminal/terminal_text.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/text.h"

namespace host {
namespace {

// One character of text: where it starts and the columns it takes.
struct Glyph {
  std::size_t offset;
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

std::vector<Glyph> glyphs(std::string_view text) {
  std::vector<Glyph> out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    const auto start = static_cast<std::size_t>(i);
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    out.push_back({start, columnsOf(c)});
  }
  return out;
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
// combining marks of its last one.
std::size_t fittingBytes(std::string_view text, std::size_t width) {
  std::size_t columns = 0;
  for (const Glyph& glyph : glyphs(text)) {
    if (columns + glyph.width > width) return glyph.offset;
    columns += glyph.width;
  }
  return text.size();
}

// Where the longest suffix of text that fits width columns starts.
std::size_t fittingSuffix(std::string_view text, std::size_t width) {
  const std::vector<Glyph> all = glyphs(text);
  std::size_t columns = 0;
  std::size_t start = text.size();
  for (auto glyph = all.rbegin(); glyph != all.rend(); ++glyph) {
    if (columns + glyph->width > width) break;
    columns += glyph->width;
    start = glyph->offset;
  }
  // A mark cannot begin the suffix without its base.
  while (start < text.size()) {
    const auto it = std::find_if(all.begin(), all.end(),
                                 [start](const Glyph& glyph) { return glyph.offset == start; });
    if (it == all.end() || it->width != 0) break;
    start = std::next(it) == all.end() ? text.size() : std::next(it)->offset;
  }
  return start;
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
  for (const Glyph& glyph : glyphs(text)) columns += glyph.width;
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
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" \n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    while (displayWidth(word) > width) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      std::size_t cut = fittingBytes(word, width);
      // A wide character in a narrower line still goes somewhere.
      if (cut == 0) cut = glyphs(word).size() > 1 ? glyphs(word)[1].offset : word.size();
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    if (!word.empty()) {
      if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
        lines.push_back(std::move(line));
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    if (end < text.size() && text[end] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    }
    start = end + 1;
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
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
