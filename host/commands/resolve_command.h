// installpane resolve: the hand-off link read as the rest of the installation should read it, and
// the answer in the form both the command and the automation interface give.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "finder/hand_off_trust.h"

namespace host {

// {"link","folder","trusted","reason","at","installation":{"name","identifier","version"}}, where
// the installation's name is its bundle's file name.
nlohmann::ordered_json handOffAnswerJson(const finder::HandOffAnswer& answer);

// Why answer, not trusted, is not: the reason, then the entry at fault as a JSON string if any.
std::string distrustText(const finder::HandOffAnswer& answer);

int resolveCommand(std::span<const std::string> args);

}  // namespace host
