// What the terminal shows of each step, one screen of lines each, and the help with the keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/session/session.h"
#include "host/terminal/installation_list_pages.h"
#include "host/terminal/terminal_text.h"

namespace host {

// Prose, wrapped at the terminal's width now.
void say(std::string_view text);

// Every key, with what it does on which step.
void showKeyHelp(const TerminalStyle& style);

class StepScreens {
 public:
  // Both must outlive the screens.
  StepScreens(const TerminalStyle& style, const Session& session, const ModelControls& controls)
      : style_(style), session_(session), controls_(controls) {}

  // The current step in full, at the terminal's width now. Not flushed: it shows with the prompt,
  // once the line editor holds the terminal.
  void show();

  // n and p turn the pages of a long list; false for any other line.
  bool turnPage(std::string_view line);

 private:
  std::vector<std::string> titleLines() const;
  std::vector<std::string> hintLines(const std::vector<KeyHint>& keys) const;
  void showIntroduction() const;
  std::string entryLine(std::size_t i, const std::vector<std::string>& folders) const;
  std::vector<KeyHint> paneKeys(std::size_t count, bool paged) const;
  // The entries the list shows now: none while the pass gathers.
  std::size_t shownCount() const;
  void showPane();
  void showSummary() const;

  TerminalStyle style_;
  const Session& session_;
  const ModelControls& controls_;
  InstallationListPages pages_;
};

}  // namespace host
