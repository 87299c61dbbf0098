/*
 * Turns --pane and --bundle into the pane a command serves. chosenPane stops at the bundle's path
 * and the class expected in it, while judgedPane goes on to read the profile from the bundle.
 */
#include "host/commands/pane_option.h"

#include "host/commands/options.h"
#include "host/session/failure.h"
#include "host/session/messages.h"
#include "host/session/pane_plugin.h"

namespace host {

std::optional<ChosenPane> chosenPane(std::string_view command, const Arguments& args) {
  const std::optional<std::string> bundle = args.value(kBundle);
  const std::optional<std::string> pane = args.value(kPane);
  if (bundle && pane) {
    fail(command, tr("--bundle and --pane both name the pane; give one of them"));
    return std::nullopt;
  }
  // A path says nothing of the class inside, so none is demanded.
  if (bundle) return ChosenPane{*bundle, std::nullopt};
  const std::string className = pane.value_or(kPaneClassName);
  return ChosenPane{paneBundlePath(className), className};
}

std::optional<finder::PaneProfile> judgedPane(std::string_view command, const Arguments& args) {
  const std::string className = args.value(kPane).value_or(kPaneClassName);
  PaneProfileRead read = paneProfileOf(paneBundlePath(className), className);
  if (!read.profile) fail(command, read.error);
  // Empty when the read failed; its error is already printed, so callers only return their status.
  return std::move(read.profile);
}

}  // namespace host
