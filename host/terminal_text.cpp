#include "host/terminal_text.h"

#include <langinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string wrapped(bool on, const char* code, std::string_view text) {
  if (!on) return std::string(text);
  return std::string("\033[") + code + "m" + std::string(text) + "\033[0m";
}

std::string repeat(const char* piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The longest prefix of text that fits width columns, not splitting a UTF-8 sequence.
std::size_t fittingBytes(std::string_view text, std::size_t width) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isContinuationByte(text[i])) continue;
    if (columns == width) return i;
    ++columns;
  }
  return text.size();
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

std::size_t displayWidth(std::string_view text) {
  std::size_t columns = 0;
  for (const char c : text) {
    if (!isContinuationByte(c)) ++columns;
  }
  return columns;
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
      const std::size_t cut = fittingBytes(word, width);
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
  std::size_t inner = std::max(displayWidth(caption), displayWidth(title) + 2);
  for (const std::string& line : body) inner = std::max(inner, displayWidth(line));
  inner = std::min(inner, kInner);

  std::vector<std::string> lines;
  const std::string shownTitle = title.substr(0, fittingBytes(title, kInner - 2));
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
