// What the terminal shows of each step, one screen of lines each, and the help with the keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/session/session.h"
#include "host/terminal/installation_list_pages.h"
#include "host/terminal/terminal_text.h"

namespace host {

// Prose, wrapped at the terminal's width now; paths are the paths in it (wrapText).
void printWrapped(std::string_view text, const std::vector<std::string>& paths = {});

// The keys of step, each with what it does there: only those the step answers to.
void showKeyHelp(const TerminalStyle& style, Wizard::Step step);

// The log's lines of a run whose log file could not be opened, as one notice; nothing when none.
void showLogNotice(const std::vector<std::string>& lines);

class StepScreens {
 public:
  // Both must outlive the screens; controls are the ones the session lent the pane.
  StepScreens(const TerminalStyle& style, const Session& session, const ModelControls& controls)
      : style_(style), session_(session), controls_(controls) {}

  // The current step in full, at the terminal's width now. Not flushed: it shows with the prompt,
  // once the line editor holds the terminal.
  void show();
  // Takes the step shown last off the screen, with the rows written below it since (rowsBelow),
  // so that it can be drawn again in its place: the pane's step while it searches, which the list
  // replaces. The cursor must be at the start of the row below them.
  void erase(std::size_t rowsBelow = 0) const;
  // Whether the step shown last is the pane's step searching.
  bool showedSearch() const { return showedSearch_; }

  // n and p turn the pages of a long list; false for any other line.
  bool turnPage(std::string_view line);

 private:
  std::vector<std::string> titleLines() const;
  std::vector<std::string> hintLines(const std::vector<KeyHint>& keys) const;
  std::vector<std::string> introductionLines() const;
  std::string entryLine(std::size_t i, const InstallationList& list) const;
  std::vector<KeyHint> paneKeys(std::size_t count, bool paged) const;
  // The entries the list shows now, of count: none while the pass gathers.
  std::size_t shownCount(std::size_t count) const;
  std::vector<std::string> paneLines();
  std::vector<std::string> summaryLines() const;

  TerminalStyle style_;
  const Session& session_;
  const ModelControls& controls_;
  InstallationListPages pages_;
  std::size_t shownRows_ = 0;
  bool showedSearch_ = false;
};

}  // namespace host
