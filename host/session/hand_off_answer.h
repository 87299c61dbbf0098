// The hand-off link as the rest of the installation should read it, in the forms the program gives
// it: the same JSON from installpane resolve and from the automation interface, and one line for
// a person.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "finder/hand_off_trust.h"

namespace host {

// {"link","folder","trusted","reason","at","installation":{"name","identifier","version"}}, where
// the installation's name is its bundle's file name.
nlohmann::ordered_json handOffAnswerJson(const finder::HandOffAnswer& answer);

// Why answer, not trusted, is not: the reason, then the entry at fault as a JSON string if any.
std::string distrustText(const finder::HandOffAnswer& answer);

}  // namespace host
