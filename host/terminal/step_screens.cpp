#include "host/terminal/step_screens.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "host/session/messages.h"
#include "host/session/wizard.h"
#include "host/terminal/search_progress.h"

namespace host {
namespace {

using Step = Wizard::Step;

}  // namespace

void say(std::string_view text) {
  for (const std::string& line : wrapText(text, terminalColumns())) std::cout << line << '\n';
}

void showKeyHelp(const TerminalStyle& style) {
  std::cout << '\n' << style.bold(tr("Keys")) << '\n';
  const auto key = [](const char* keys, const char* what) {
    std::cout << "  " << keys
              << std::string(10 - std::min<std::size_t>(9, displayWidth(keys)), ' ');
    const std::vector<std::string> lines =
        wrapText(what, terminalColumns() > 16 ? terminalColumns() - 13 : 3);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::cout << (i == 0 ? "" : std::string(12, ' ')) << lines[i] << '\n';
    }
  };
  key("1, 2, …", tr("choose that entry of the list (on the pane's step)"));
  key("b", tr("browse for the application: Tab completes paths, also with spaces; ~ is your "
              "home folder; a relative path starts in the destination's Applications folder; "
              "an empty line cancels"));
  key("n p", tr("the next or the previous page of a long list (on the pane's step)"));
  key("c", tr("continue; on the pane's step it waits for a search under way to finish"));
  key("g", tr("go back"));
  key("d", tr("change the destination (on the introduction)"));
  key("? h", tr("this help"));
  key("q", tr("quit"));
}

void StepScreens::show() {
  std::cout << '\n';
  for (const std::string& line : titleLines()) std::cout << style_.bold(line) << '\n';
  switch (session_.wizard().step()) {
    case Step::kIntroduction:
      showIntroduction();
      break;
    case Step::kPane:
      showPane();
      break;
    case Step::kSummary:
      showSummary();
      break;
    case Step::kFinished:
      break;
  }
}

bool StepScreens::turnPage(std::string_view line) { return pages_.turn(line, shownCount()); }

std::vector<std::string> StepScreens::titleLines() const {
  return wrapText("== " + shownText(drawnPaneText(session_.wizard().stepTitle())) + " ",
                  terminalColumns());
}

std::vector<std::string> StepScreens::hintLines(const std::vector<KeyHint>& keys) const {
  std::vector<std::string> lines;
  for (const std::string& line : keyHintLines(keys, terminalColumns()))
    lines.push_back(style_.dim(line));
  return lines;
}

void StepScreens::showIntroduction() const {
  const std::optional<std::string> destination = session_.wizard().destination();
  say(tr("This step asks into which installed copy of the application the plug-in goes."));
  say(fill(tr("Destination: %s"),
           {destination ? shownText(*destination) : tr("(none: the root volume)")}));
  std::cout << '\n';
  // TRANSLATORS: the key hints name what a key does: "c continue   q quit".
  for (const std::string& line : hintLines({{"c", tr("continue")},
                                            {"d", tr("change the destination")},
                                            {"?", tr("help")},
                                            {"q", tr("quit")}}))
    std::cout << line << '\n';
}

// The entry's line: its number, its name and, in what the name leaves of the line, its folder,
// which tells copies of one name apart.
std::string StepScreens::entryLine(std::size_t i, const std::vector<std::string>& folders) const {
  const std::size_t columns = terminalColumns();
  const std::string number = std::to_string(i + 1) + ") ";
  const std::size_t room =
      columns > 2 + displayWidth(number) ? columns - 2 - displayWidth(number) : 1;
  std::string entry = number + elideMiddle(shownText(controls_.comboBox.items()[i]), room);
  if (i < folders.size()) {
    const std::string separator = " — ";
    const std::size_t used = 2 + displayWidth(entry) + displayWidth(separator);
    if (used + 8 <= columns)
      entry += separator + elideMiddle(shownText(folders[i]), columns - used - 1);
  }
  const bool selected = static_cast<long>(i) == controls_.comboBox.indexOfSelectedItem();
  return selected ? "> " + style_.accent(entry) : "  " + entry;
}

std::vector<KeyHint> StepScreens::paneKeys(std::size_t count, bool paged) const {
  std::vector<KeyHint> keys;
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

std::size_t StepScreens::shownCount() const {
  // While the pass gathers the list is about to be replaced; saying it is empty would mislead.
  return searching(session_) ? 0 : controls_.comboBox.items().size();
}

// One screen: a long list shows a page of it, with the chosen entry on top when it is on another.
void StepScreens::showPane() {
  const std::size_t columns = terminalColumns();
  const std::size_t count = shownCount();
  std::vector<std::string> above;
  if (searching(session_)) {
    above = wrapText(
        std::string("  ") + tr("Searching… the list follows when the search has finished."),
        columns);
  } else if (count == 0) {
    above = wrapText(std::string("  ") + tr("(no installation listed)"), columns);
  }
  const std::string folderLabel = std::string(tr("Folder:")) + " ";
  const std::string folderLine =
      folderLabel + elideMiddle(shownText(controls_.pathCell.title()),
                                columns > displayWidth(folderLabel) + 1
                                    ? columns - displayWidth(folderLabel) - 1
                                    : 1);
  // The rest of the screen: the blank line and the title above, the folder, a blank line, the
  // hints and the prompt below.
  const std::size_t rows = terminalRows();
  pages_.layOut(count, controls_.comboBox.indexOfSelectedItem(), [&](bool paged) {
    const std::size_t used = 1 + titleLines().size() + above.size() + 2 +
                             hintLines(paneKeys(count, paged)).size() + 1 +
                             (paged ? 2 : 0);  // the page's line and the chosen entry
    return rows > used ? rows - used : 1;
  });

  for (const std::string& line : above) std::cout << line << '\n';
  const std::vector<std::string> folders = session_.host().installationFolders();
  if (const std::optional<std::size_t> chosen = pages_.chosenElsewhere())
    std::cout << entryLine(*chosen, folders) << '\n';
  for (std::size_t i = pages_.first(); i < pages_.end(); ++i)
    std::cout << entryLine(i, folders) << '\n';
  if (pages_.paged()) {
    // TRANSLATORS: which entries of a long list are shown: "Entries 21 to 40 of 10000".
    std::cout << elideMiddle("  " + fill(tr("Entries %s to %s of %s"),
                                         {std::to_string(pages_.first() + 1),
                                          std::to_string(pages_.end()), std::to_string(count)}),
                             columns)
              << '\n';
  }
  std::cout << folderLine << "\n\n";
  for (const std::string& line : hintLines(paneKeys(count, pages_.paged())))
    std::cout << line << '\n';
}

void StepScreens::showSummary() const {
  const std::vector<Wizard::SummaryRow> rows = session_.wizard().summary();
  std::vector<std::string> texts;
  for (const Wizard::SummaryRow& row : rows) texts.push_back(row.label);
  const std::vector<std::string> labels = alignedLabels(texts);
  const std::size_t columns = terminalColumns();
  const std::size_t labelWidth = displayWidth(labels[0]);
  // Each path gets what its label leaves of the line, or a line of its own when that is little.
  constexpr std::size_t kFewestColumns = 24;
  const auto path = [&](const std::string& label, const std::string& text) {
    const std::string shown = shownText(text);
    if (labelWidth + displayWidth(shown) < columns || columns >= labelWidth + 1 + kFewestColumns) {
      std::cout << label
                << elideMiddle(shown, columns > labelWidth + 1 ? columns - labelWidth - 1 : 1)
                << '\n';
    } else {
      std::cout << label.substr(0, label.find_last_not_of(' ') + 1) << "\n  "
                << elideMiddle(shown, columns > 3 ? columns - 3 : 1) << '\n';
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].kind == Wizard::SummaryRow::Kind::kVerdict) {
      say(labels[i] + shownText(rows[i].value));
    } else {
      path(labels[i], rows[i].value);
    }
  }
  std::cout << '\n';
  for (const std::string& line :
       hintLines({{"c", tr("finish")}, {"g", tr("go back")}, {"?", tr("help")}, {"q", tr("quit")}}))
    std::cout << line << '\n';
}

}  // namespace host
