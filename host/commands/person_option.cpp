#include "host/commands/person_option.h"

#include <unistd.h>

#include "host/commands/options.h"
#include "host/session/failure.h"
#include "host/session/hand_off_answer.h"
#include "host/session/json_text.h"
#include "host/session/messages.h"

namespace host {

NamedPerson namedPerson(std::string_view command, const Arguments& args) {
  const std::optional<std::string> name = args.value(kPerson);
  if (!name) return {};
  std::optional<platform::UserAccount> account = platform::accountNamed(*name);
  if (!account) {
    fail(command, fill(tr("--user %s: no such user"), {jsonText(*name)}));
    return {.account = std::nullopt, .wrong = true};
  }
  const uid_t running = ::geteuid();
  if (running != 0 && account->uid != running) {
    fail(command, fill(tr("--user %s: only root may name another user than the one running"),
                       {jsonText(*name)}));
    return {.account = std::nullopt, .wrong = true};
  }
  return {.account = std::move(account), .wrong = false};
}

finder::HandOffUsers handOffUsers(const std::optional<platform::UserAccount>& person) {
  return {::geteuid(), person ? std::optional<std::uint32_t>(person->uid) : std::nullopt};
}

std::string ownerNote(std::uint32_t owner) {
  const std::string uid = std::to_string(owner);
  const std::optional<platform::UserAccount> account = platform::accountOf(owner);
  if (!account) return fill(tr("; its owner is uid %s, whom this computer does not know"), {uid});
  return fill(tr("; its owner is %s (uid %s): if they ran the wizard, name them with --user %s"),
              {jsonText(account->name), uid, uid});
}

std::string notTrustedText(const finder::HandOffAnswer& answer) {
  const std::string text = fill(tr("not trusted: %s"), {distrustText(answer)});
  return answer.faultyOwner ? text + ownerNote(*answer.faultyOwner) : text;
}

}  // namespace host
