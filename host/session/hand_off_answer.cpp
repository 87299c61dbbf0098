/*
 * Turns a hand-off answer into JSON whose keys keep the order written here, or into text for a
 * person.
 */
#include "host/session/hand_off_answer.h"

#include <optional>

#include "host/session/json_text.h"
#include "platform/path.h"

namespace host {

using Json = nlohmann::ordered_json;

Json handOffAnswerJson(const finder::HandOffAnswer& answer) {
  // Stays null when there is no installation, so the key is present either way.
  Json installation = nullptr;
  if (answer.installation) {
    installation =
        Json{{"name", std::string(platform::lastComponent(answer.installation->bundlePath))},
             {"identifier", orNull(answer.installation->identifier)},
             {"version", orNull(answer.installation->version)}};
  }
  return Json{{"link", answer.link},
              {"folder", orNull(answer.folder)},
              {"trusted", answer.trusted()},
              {"reason", orNull(answer.reason)},
              {"at", orNull(answer.faultyEntry)},
              {"installation", std::move(installation)}};
}

std::string distrustText(const finder::HandOffAnswer& answer) {
  // The caller must pass an answer whose reason is set; faultyEntry may be absent, and then no
  // colon is added.
  return *answer.reason + (answer.faultyEntry ? ": " + jsonText(*answer.faultyEntry) : "");
}

}  // namespace host
