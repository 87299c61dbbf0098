// The terminal wizard's line input: one line read with editing, history and path completion, while
// the wizard goes on watching what else may happen.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/session/browse_paths.h"

namespace host {

// What else a line being read waits for. Each callback runs with the line being typed set aside,
// so that what it prints comes above the prompt, which is then shown again with the typed text.
struct LineWatch {
  // The prompt, asked again after each callback with the number of ticks so far. One wider than
  // the terminal goes on rows of its own above the line typed, broken where its text may break.
  std::function<std::string(int tick)> prompt;
  // A descriptor to watch while reading, and what to do when it is readable; none when -1.
  int wakeDescriptor = -1;
  std::function<void()> onWake;
  // Draws again what the line is asked under: the step and what a dialog shows above its
  // prompt. On a resize, and on Ctrl-L, which clears the screen first.
  std::function<void()> redraw;
  // Called every tickMilliseconds while keepTicking is true, to animate the prompt.
  int tickMilliseconds = 120;
  std::function<bool()> keepTicking;
  // Tab completion of the whole line as one path, from this folder when it is relative (the
  // working folder when empty), read back as completionQuoting says; off when none.
  std::optional<std::string> completeFrom;
  Quoting completionQuoting = Quoting::kShellWord;
};

// A line read with editing; none at the end of input.
std::optional<std::string> readTerminalLine(const LineWatch& watch);
// A line asked with a fixed prompt, under what redraw draws.
std::optional<std::string> readTerminalLine(const std::string& prompt,
                                            const std::function<void()>& redraw = {});

// Sets text aside from the line being edited, runs print, and shows the line again below it.
void printAboveInput(const std::function<void()>& print);

// Takes the line read last, with its prompt, off the screen, the cursor back where its prompt
// began: a line typed into a step that is about to be drawn again in its place.
void eraseLastLine();

// Forgets every key typed and not acted on yet: those the terminal holds, those read ahead, and
// the line being typed, which a printAboveInput around this shows again empty.
void dropTypedAhead();

// Offers line again with the up arrow.
void addToHistory(const std::string& line);

}  // namespace host
