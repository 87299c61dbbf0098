#include "host/session/browse_paths.h"

#include <algorithm>

#include "finder/hand_off_location.h"
#include "host/session/destination.h"
#include "platform/linux/folder_listing.h"
#include "platform/path.h"
#include "platform/text.h"

namespace host {
namespace {

// Typed text read as the path it names. A backslash that begins one of the escapes the terminal
// shows a name with (platform::visiblyEscaped) stands for what it escapes, so that a name typed or
// pasted as it was shown, or completed, names the same bytes. As a shell word, quotes are dropped
// wherever they are, a backslash takes any other character after it as it is, inside double quotes
// too, and nothing is read inside single quotes; as typed, every other character is itself.
struct ReadText {
  std::string path;
  char openQuote = '\0';         // the quote the text ends inside, if any
  bool endsInBackslash = false;  // a backslash with nothing after it yet
};

ReadText readTyped(std::string_view text, Quoting quoting) {
  ReadText read;
  std::string& out = read.path;
  char& quote = read.openQuote;
  const bool shellWord = quoting == Quoting::kShellWord;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote == '\'') {
      if (c == quote) {
        quote = '\0';
      } else {
        out += c;
      }
    } else if (c == '\\') {
      if (const std::optional<platform::VisibleEscape> escape =
              platform::visibleEscapeAt(text.substr(i))) {
        out += escape->bytes;
        i += escape->length - 1;
      } else if (shellWord && i + 1 < text.size()) {
        out += text[++i];
      } else {
        read.endsInBackslash = i + 1 == text.size();
        out += c;
      }
    } else if (shellWord && c == '"' && quote == '"') {
      quote = '\0';
    } else if (shellWord && quote == '\0' && (c == '"' || c == '\'')) {
      quote = c;
    } else {
      out += c;
    }
  }
  return read;
}

// The typed form of whole[from...]: what, typed after text that reads as whole[...from), reads back
// as the rest, escaped as whole is shown (so that a joiner that joins the text before it stays).
// A shell word's quotes and backslash are escaped too, and a space that would begin or end the line
// is written as an escape, since the line is trimmed before it is read.
std::string typedRest(std::string_view whole, std::size_t from, Quoting quoting, bool startsLine,
                      bool endsLine) {
  std::string out;
  const auto appendKept = [&](std::string_view bytes) {
    for (const char c : bytes) {
      if (c == '\\' || (quoting == Quoting::kShellWord && (c == '"' || c == '\''))) out += '\\';
      out += c;
    }
  };
  platform::forEachShownPiece(whole, [&](const platform::ShownPiece& piece) {
    const auto start = static_cast<std::size_t>(piece.bytes.data() - whole.data());
    const std::size_t end = start + piece.bytes.size();
    if (end <= from) return;
    if (piece.kind == platform::ShownPiece::Kind::kKept) {
      const std::string_view rest = piece.bytes.substr(from > start ? from - start : 0);
      // A character the text before ends inside of: its last bytes, each as a byte.
      if (from > start && !platform::isValidUtf8(rest)) {
        out += platform::visiblyEscaped(rest);
      } else {
        appendKept(rest);
      }
      return;
    }
    if (start < from) {
      out += platform::visiblyEscaped(piece.bytes.substr(from - start));
      return;
    }
    out += platform::visiblyEscaped(piece.bytes);
  });
  if (startsLine && out.starts_with(' ')) out.replace(0, 1, "\\040");
  if (endsLine && out.ends_with(' ')) out.replace(out.size() - 1, 1, "\\040");
  return out;
}

// path, read from typed text, as the pane should see it: a leading "~" read as the home folder,
// taken from startFolder (or the working folder when that is empty) when relative, and made
// absolute and normal.
std::string resolvedPath(std::string path, const std::string& startFolder) {
  path = withHomeFolder(std::move(path));
  if (path.empty()) return path;
  if (path.front() != '/' && !startFolder.empty()) path = platform::childPath(startFolder, path);
  return absoluteName(path);
}

// Where the longest start every name shares ends, not inside a character of valid UTF-8.
std::size_t sharedStart(const std::vector<std::string>& names, std::size_t from) {
  std::size_t shared = names.front().size();
  for (const std::string& name : names) {
    std::size_t i = from;
    while (i < shared && i < name.size() && name[i] == names.front()[i]) ++i;
    shared = i;
  }
  const std::string& first = names.front();
  while (shared > from && shared < first.size() &&
         (static_cast<unsigned char>(first[shared]) & 0xC0) == 0x80)
    --shared;
  return shared;
}

}  // namespace

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string browseStartFolder(const std::optional<std::string>& destination) {
  const std::string volume = finder::volumePrefix(destination);
  const std::string applications = volume + "/Applications";
  if (platform::isFolder(applications)) return applications;
  return volume;
}

std::string browsedPath(std::string_view typed, const std::string& startFolder, Quoting quoting) {
  return resolvedPath(readTyped(trimmed(typed), quoting).path, startFolder);
}

std::string typedPath(std::string_view typed, Quoting quoting) {
  return readTyped(typed, quoting).path;
}

PathCompletion completePath(std::string_view typed, const std::string& startFolder,
                            Quoting quoting) {
  const std::size_t first = typed.find_first_not_of(" \t");
  const std::string_view text = first == std::string_view::npos ? "" : typed.substr(first);
  const ReadText read = readTyped(text, quoting);
  if (read.endsInBackslash) return {};
  const std::size_t slash = read.path.rfind('/');
  const std::string typedFolder = slash == std::string::npos ? "" : read.path.substr(0, slash + 1);
  const std::string partial = read.path.substr(typedFolder.size());
  const std::string folder =
      typedFolder.empty() ? (startFolder.empty() ? workingFolder().value_or("") : startFolder)
                          : resolvedPath(typedFolder, startFolder);

  // Hidden entries only when asked for.
  const platform::HiddenEntries hidden = platform::isHiddenName(partial)
                                             ? platform::HiddenEntries::kKept
                                             : platform::HiddenEntries::kLeftOut;
  std::vector<std::string> names;
  for (platform::FolderEntry& entry :
       platform::folderEntriesAt(folder, hidden).value_or(std::vector<platform::FolderEntry>{})) {
    if (!entry.name.starts_with(partial)) continue;
    const bool folderEntry = platform::isFolder(platform::childPath(folder, entry.name));
    names.push_back(std::move(entry.name) + (folderEntry ? "/" : ""));
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());

  const std::string completed =
      read.path +
      names.front().substr(partial.size(), sharedStart(names, partial.size()) - partial.size());
  PathCompletion completion;
  if (completed.size() > read.path.size()) {
    const bool whole = names.size() == 1;
    completion.insertion = typedRest(completed, read.path.size(), quoting, text.empty(),
                                     whole && !completed.ends_with('/'));
    // Single quotes escape nothing: an escape goes after them.
    if (read.openQuote == '\'' && completion.insertion.find('\\') != std::string::npos)
      completion.insertion = '\'' + completion.insertion;
    // Read back after what was typed, it must give the path completed; else nothing is put in.
    if (readTyped(std::string(text) + completion.insertion, quoting).path != completed)
      completion.insertion.clear();
  }
  if (completion.insertion.empty() && names.size() > 1) {
    completion.choices = std::move(names);
  }
  return completion;
}

}  // namespace host
