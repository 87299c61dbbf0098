/*
 * Measures, wraps and decorates UTF-8 text by terminal columns instead of bytes. decode and
 * columnsOf give each character its bytes and its columns; displayWidth adds the columns up, and
 * fittingBytes turns a column limit back into a byte count. wrapText and frameAlert build on these
 * to make finished lines without line breaks. The measuring code would count colour codes as
 * visible characters, so text has to be measured and padded first and coloured last.
 */
#include "host/terminal_text.h"

#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The closing code resets every attribute, so text that is already styled would end the outer
// style at its own reset.
std::string wrapped(bool on, const char* code, std::string_view text) {
  if (!on) return std::string(text);
  return std::string("\033[") + code + "m" + std::string(text) + "\033[0m";
}

std::string repeat(const char* piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The code point that starts at text[i], and how many bytes it takes; a stray byte is one
// column, as terminals show it.
char32_t decode(std::string_view text, std::size_t i, std::size_t& length) {
  const auto byte = static_cast<unsigned char>(text[i]);
  // The lead byte tells the length. A continuation byte met here falls through to 1, and so does a
  // sequence that the end of the text cuts short.
  length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
  if (i + length > text.size()) length = 1;
  // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For E2 94 80 the point goes 0x2, 0x94, 0x2500.
  char32_t point = length == 1 ? byte : byte & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    if (!isContinuationByte(text[i + k])) {
      // Only the lead byte is consumed, so the caller resumes at the byte that broke the sequence,
      // which may start a valid character.
      length = 1;
      return byte;
    }
    point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  }
  return point;
}

// Terminals give East Asian wide characters two columns and combining marks (Arabic vowel signs,
// the joiners) none.
std::size_t columnsOf(char32_t c) {
  const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
  if (in(0x0300, 0x036F) || in(0x0591, 0x05BD) || in(0x064B, 0x065F) || c == 0x0670 ||
      in(0x200B, 0x200F) || in(0xFE00, 0xFE0F)) {
    return 0;
  }
  if (in(0x1100, 0x115F) || in(0x2E80, 0x303E) || in(0x3041, 0x33FF) || in(0x3400, 0x4DBF) ||
      in(0x4E00, 0x9FFF) || in(0xA000, 0xA4CF) || in(0xAC00, 0xD7A3) || in(0xF900, 0xFAFF) ||
      in(0xFE30, 0xFE4F) || in(0xFF00, 0xFF60) || in(0xFFE0, 0xFFE6) || in(0x20000, 0x3FFFD)) {
    return 2;
  }
  return 1;
}

// The longest prefix of text that fits width columns, not splitting a UTF-8 sequence.
std::size_t fittingBytes(std::string_view text, std::size_t width) {
  std::size_t columns = 0;
  std::size_t length = 0;
  // decode sets length before the loop steps by it. With width 3 and two wide characters of three
  // bytes each, the columns reach 2, then 4, and the result is 3 bytes. Text that is not empty
  // gives at least 1.
  for (std::size_t i = 0; i < text.size(); i += length) {
    columns += columnsOf(decode(text, i, length));
    // A character wider than the whole width still goes, alone, so that wrapping ends.
    if (columns > width) return i == 0 ? length : i;
  }
  return text.size();
}

}  // namespace

TerminalStyle TerminalStyle::forStandardOutput() {
  TerminalStyle style;
  const char* term = std::getenv("TERM");
  const bool capable = ::isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' &&
                       std::strcmp(term, "dumb") != 0;
  // NO_COLOR counts by its presence, even when its value is empty.
  style.colour = capable && std::getenv("NO_COLOR") == nullptr;
  // This reads the current locale, so setlocale has to run first, as runTerminalUi does; in the
  // default "C" locale the frame would be drawn in ASCII.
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

std::size_t displayWidth(std::string_view text) {
  std::size_t columns = 0;
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); i += length)
    columns += columnsOf(decode(text, i, length));
  return columns;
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
    // The widest label gets one space and the others more, so labels of 1 and 3 columns both end
    // at 4. The subtraction cannot go below zero, since widest is the maximum.
    aligned.push_back(label + std::string(widest + 1 - displayWidth(label), ' '));
  }
  return aligned;
}

std::vector<std::string> wrapText(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  // start equals text.size() after a trailing separator; that last round finds an empty word and
  // ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" \n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    // A word wider than a line is cut into full lines, after the line already begun. At width 4,
    // "abcdefghij" gives "abcd" and "efgh", and "ij" stays as a normal word that later ones may
    // join.
    while (displayWidth(word) > width) {
      if (!line.empty()) lines.push_back(std::move(line)), line.clear();
      const std::size_t cut = fittingBytes(word, width);
      lines.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    // Neighbouring spaces make empty words, which are skipped, so a run of spaces shrinks to one
    // and leading spaces vanish.
    if (!word.empty()) {
      // The 1 is the joining space: two words of 5 columns need 11 and are split at width 10.
      if (!line.empty() && displayWidth(line) + 1 + displayWidth(word) > width) {
        lines.push_back(std::move(line));
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    // A line break ends the line even when it is empty, which keeps blank lines in the message.
    if (end < text.size() && text[end] == '\n') {
      lines.push_back(std::move(line));
      line.clear();
    }
    start = end + 1;
  }
  // Empty text still gives one empty line, while a trailing line break adds none.
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> frameAlert(const std::string& title, const std::string& message,
                                    const std::string& button, const TerminalStyle& style) {
  const char* horizontal = style.unicode ? "─" : "-";
  const char* vertical = style.unicode ? "│" : "|";
  const char* topLeft = style.unicode ? "┌" : "+";
  const char* topRight = style.unicode ? "┐" : "+";
  const char* bottomLeft = style.unicode ? "└" : "+";
  const char* bottomRight = style.unicode ? "┘" : "+";

  constexpr std::size_t kInner = kTerminalColumns - 4;  // between the frame and one space each side
  std::vector<std::string> body = wrapText(message, kInner);
  const std::string caption = "[ " + button + " ]";
  // The 2 stands for the spaces around the title in the top border.
  std::size_t inner = std::max(displayWidth(caption), displayWidth(title) + 2);
  for (const std::string& line : body) inner = std::max(inner, displayWidth(line));
  inner = std::min(inner, kInner);

  std::vector<std::string> lines;
  // The title is cut, not wrapped. This keeps titleWidth within inner, so the repeat count below
  // stays positive.
  const std::string shownTitle = title.substr(0, fittingBytes(title, kInner - 2));
  const std::size_t titleWidth = displayWidth(shownTitle) + 2;
  // Each border is inner + 4 columns wide, like the rows. For the title "Error" and inner 20,
  // titleWidth is 7 and 14 pieces follow it: 1 + 1 + 7 + 14 + 1 = 24.
  lines.push_back(std::string(topLeft) + horizontal + " " + style.alarm(shownTitle) + " " +
                  repeat(horizontal, inner + 1 - titleWidth) + topRight);
  // Padding counts the visible text; shown may add colour codes around it.
  const auto row = [&](const std::string& text, const std::string& shown, bool alignRight) {
    // Text wider than inner gets no padding; without the min the unsigned subtraction would wrap
    // to a huge count.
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
