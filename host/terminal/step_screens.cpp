/*
 * Builds each wizard step as rows fitted to the terminal's width and writes them to standard
 * output. show() gathers the rows of the session's current step under its title and keeps their
 * number, with which erase() later finds its way back up. The pane's step is also fitted to the
 * terminal's height: paneLines() lays its entries out in pages_, and turnPage() moves through
 * those pages for the next show(). The key help and the log notice print at once and are not
 * counted in shownRows_.
 */
#include "host/terminal/step_screens.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "host/session/messages.h"

namespace host {
namespace {

using Step = Wizard::Step;

void print(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::cout << line << '\n';
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

}  // namespace

void printWrapped(std::string_view text, const std::vector<std::string>& paths) {
  print(wrapText(text, terminalColumns(), paths));
}

void showKeyHelp(const TerminalStyle& style, Step step) {
  std::cout << '\n' << style.bold(tr("Keys")) << '\n';
  const std::size_t columns = terminalColumns();
  // The keys fill a column 12 wide, indent included: "c" gets 9 spaces, "1, 2, …", 7 wide, gets 3.
  // Counting at most 9 of their width leaves at least one space and keeps the unsigned subtraction
  // from wrapping around.
  const auto key = [columns](const char* keys, const char* what) {
    std::cout << "  " << keys
              << std::string(10 - std::min<std::size_t>(9, displayWidth(keys)), ' ');
    // The 12 columns of the keys and one spare at the right edge come off the width: 80 columns
    // leave 67. From 16 columns down it is a fixed 3, as the subtraction could wrap around.
    const std::vector<std::string> lines = wrapText(what, columns > 16 ? columns - 13 : 3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::cout << (i == 0 ? "" : std::string(12, ' ')) << lines[i] << '\n';
    }
  };
  switch (step) {
    case Step::kIntroduction:
      key("c", tr("continue"));
      key("d", tr("change the destination"));
      break;
    case Step::kPane:
      key("1, 2, …", tr("choose that entry of the list"));
      key("b", tr("browse for the application: Tab completes paths, also with spaces; ~ is your "
                  "home folder; a relative path starts in the destination's Applications folder; "
                  "an empty line cancels"));
      key("n p", tr("the next or the previous page of a long list"));
      key("c", tr("continue; during a search it first waits for the search and shows the list"));
      key("g", tr("go back"));
      break;
    case Step::kSummary:
      key("c", tr("finish"));
      key("g", tr("go back"));
      break;
    case Step::kFinished:
      break;
  }
  // These two stand outside the switch, so the finished step, with no keys of its own, still lists
  // them.
  key("? h", tr("this help"));
  key("q", tr("quit"));
}

void showLogNotice(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  const std::size_t columns = terminalColumns();
  std::cout << '\n';
  printWrapped(tr("Log (its file could not be opened):"));
  for (const std::string& line : lines) {
    for (const std::string& row : wrapText("  " + shownText(line), columns))
      std::cout << row << '\n';
  }
}

void StepScreens::show() {
  // The empty first row sets the step off from what is above it, and counts in shownRows_ like the
  // others.
  std::vector<std::string> lines{""};
  for (const std::string& line : titleLines()) lines.push_back(style_.bold(line));
  showedSearch_ = false;
  switch (session_.step()) {
    case Step::kIntroduction:
      append(lines, introductionLines());
      break;
    case Step::kPane:
      showedSearch_ = session_.forwardWaits();
      append(lines, paneLines());
      break;
    case Step::kSummary:
      append(lines, summaryLines());
      break;
    case Step::kFinished:
      break;
  }
  print(lines);
  // One element is taken for one row on the screen, so a line added above has to fit the
  // terminal's width, or erase() would stop short of the title.
  shownRows_ = lines.size();
}

void StepScreens::erase(std::size_t rowsBelow) const {
  const std::size_t rows = shownRows_ + rowsBelow;
  std::cout << '\r';
  // Skipped for 0, which terminals take as 1 in this sequence: the cursor would climb one row too
  // many.
  if (rows > 0) std::cout << "\033[" << rows << 'A';
  std::cout << "\033[J";
}

bool StepScreens::turnPage(std::string_view line) {
  return pages_.turn(line, shownCount(session_.list().names.size()));
}

std::vector<std::string> StepScreens::titleLines() const {
  return wrapText("== " + shownText(drawnPaneText(session_.stepTitle())) + " ", terminalColumns());
}

std::vector<std::string> StepScreens::hintLines(const std::vector<KeyHint>& keys) const {
  std::vector<std::string> lines;
  // Wrapped before it is dimmed, because the characters of a colour code would count in the width.
  // Each row closes its own code, so none runs into the next.
  for (const std::string& line : keyHintLines(keys, terminalColumns()))
    lines.push_back(style_.dim(line));
  return lines;
}

std::vector<std::string> StepScreens::introductionLines() const {
  const std::size_t columns = terminalColumns();
  const std::optional<std::string> destination = session_.destination();
  std::vector<std::string> lines = wrapText(
      tr("This step asks into which installed copy of the application the plug-in goes."), columns);
  if (destination) {
    const std::string shown = shownText(*destination);
    // wrapText looks for the path in the finished text, so it gets the same shownText form that
    // fill put there; a path it cannot find would break like prose.
    append(lines, wrapText(fill(tr("Destination: %s"), {shown}), columns, {shown}));
  } else {
    append(lines, wrapText(fill(tr("Destination: %s"), {tr("(none: the root volume)")}), columns));
  }
  lines.emplace_back();
  // TRANSLATORS: the key hints name what a key does: "c continue   q quit".
  append(lines, hintLines({{"c", tr("continue")},
                           {"d", tr("change the destination")},
                           {"?", tr("help")},
                           {"q", tr("quit")}}));
  return lines;
}

// The entry's line: its number, its name and, in what the name leaves of the line, its folder,
// which tells copies of one name apart.
std::string StepScreens::entryLine(std::size_t i, const InstallationList& list) const {
  const std::size_t columns = terminalColumns();
  const std::string number = std::to_string(i + 1) + ") ";
  // The marker's 2 columns and the number come off first: at 80 columns "12) " leaves 74 for the
  // name. A terminal too narrow for both still gives it 1.
  const std::size_t room =
      columns > 2 + displayWidth(number) ? columns - 2 - displayWidth(number) : 1;
  std::string entry = number + elideMiddle(shownText(list.names[i]), room);
  if (i < list.folders.size()) {
    const std::string separator = " — ";
    const std::size_t used = 2 + displayWidth(entry) + displayWidth(separator);
    // The folder is left out when fewer than 8 columns remain. At 80 columns an entry 23 wide
    // makes used 28, so the folder gets 51 and the line ends a column short of the edge.
    if (used + 8 <= columns)
      entry += separator + elideMiddle(shownText(list.folders[i]), columns - used - 1);
  }
  const bool selected = static_cast<long>(i) == list.selected;
  // Both markers take the 2 columns reckoned above, so the entries line up; colour is added last,
  // after the measuring.
  return selected ? "> " + style_.accent(entry) : "  " + entry;
}

std::vector<KeyHint> StepScreens::paneKeys(std::size_t count, bool paged) const {
  std::vector<KeyHint> keys;
  // The range covers the whole list, not the page: 25 entries give "1-25", one gives "1", and none
  // leaves the key out.
  if (count > 0) keys.push_back({count == 1 ? "1" : "1-" + std::to_string(count), tr("choose")});
  if (paged) {
    keys.push_back({"n", tr("next page")});
    keys.push_back({"p", tr("previous page")});
  }
  keys.push_back({"b", controls_.button.title()
                           ? shownText(drawnPaneText(*controls_.button.title()))
                           : tr("Browse")});
  keys.push_back({"c", tr("continue")});
  keys.push_back({"g", tr("go back")});
  keys.push_back({"?", tr("help")});
  keys.push_back({"q", tr("quit")});
  return keys;
}

std::size_t StepScreens::shownCount(std::size_t count) const {
  // While the pass gathers the list is about to be replaced; saying it is empty would mislead.
  return session_.forwardWaits() ? 0 : count;
}

// One screen: a long list shows a page of it, with the chosen entry on top when it is on another.
// The chosen folder's whole path is on it, broken only after its slashes.
std::vector<std::string> StepScreens::paneLines() {
  const std::size_t columns = terminalColumns();
  const InstallationList list = session_.list();
  const std::size_t count = shownCount(list.names.size());
  std::vector<std::string> above;
  if (session_.forwardWaits()) {
    above = wrapText(
        std::string("  ") + tr("Searching… the list follows when the search has finished."),
        columns);
  } else if (count == 0) {
    above = wrapText(std::string("  ") + tr("(no installation listed)"), columns);
  }
  const std::string folder = shownText(controls_.pathCell.title());
  const std::vector<std::string> folderLines =
      folder.empty() ? std::vector<std::string>()
                     : labelledPath(std::string(tr("Folder:")) + " ", folder, columns);
  // The rest of the screen: the blank line and the title above, the folder, a blank line, the
  // hints and the prompt below.
  const std::size_t rows = terminalRows();
  // The room for entries depends on whether they are paged, so a callback works it out for either
  // case. With 24 rows, and one row each for title, folder and hints, 6 are used and 18 left.
  // Paging takes 2 more, leaving 16, or fewer when its two extra keys wrap the hints.
  pages_.layOut(count, list.selected, [&](bool paged) {
    const std::size_t used = 1 + titleLines().size() + above.size() + folderLines.size() + 1 +
                             hintLines(paneKeys(count, paged)).size() + 1 +
                             (paged ? 2 : 0);  // the page's line and the chosen entry
    return rows > used ? rows - used : 1;
  });

  std::vector<std::string> lines = above;
  if (const std::optional<std::size_t> chosen = pages_.chosenElsewhere())
    lines.push_back(entryLine(*chosen, list));
  // The index runs over the whole list, so an entry keeps its number whichever page it is on.
  // end() is one past the last index, and so the last number shown.
  for (std::size_t i = pages_.first(); i < pages_.end(); ++i) lines.push_back(entryLine(i, list));
  if (pages_.paged()) {
    // TRANSLATORS: which entries of a long list are shown: "Entries 21 to 40 of 10000".
    lines.push_back(elideMiddle("  " + fill(tr("Entries %s to %s of %s"),
                                            {std::to_string(pages_.first() + 1),
                                             std::to_string(pages_.end()), std::to_string(count)}),
                                columns));
  }
  append(lines, folderLines);
  lines.emplace_back();
  // Must be the hints measured in the callback, now for the layout settled on; a key added only
  // here could push the screen past its height.
  append(lines, hintLines(paneKeys(count, pages_.paged())));
  return lines;
}

// Each path whole, beside its label when it fits there, else on lines of its own.
std::vector<std::string> StepScreens::summaryLines() const {
  const std::vector<Wizard::SummaryRow> rows = session_.summary();
  std::vector<std::string> texts;
  for (const Wizard::SummaryRow& row : rows) texts.push_back(row.label);
  // Padded to the widest label and one space: labels of 4 and 11 columns both become 12, so the
  // values start in one column.
  const std::vector<std::string> labels = alignedLabels(texts);
  const std::size_t columns = terminalColumns();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string value = shownText(rows[i].value);
    switch (rows[i].kind) {
      case Wizard::SummaryRow::Kind::kPath:
        append(lines, labelledPath(labels[i], value, columns));
        break;
      case Wizard::SummaryRow::Kind::kAbsent:
      case Wizard::SummaryRow::Kind::kVerdict:
        append(lines, wrapText(labels[i] + value, columns));
        break;
    }
  }
  lines.emplace_back();
  append(
      lines,
      hintLines({{"c", tr("finish")}, {"g", tr("go back")}, {"?", tr("help")}, {"q", tr("quit")}}));
  return lines;
}

}  // namespace host
