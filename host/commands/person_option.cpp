/*
 * Settles whom --user names and words the refusals that turn on who owns an entry. The account
 * from namedPerson feeds handOffUsers, which gives the trust check its users, and later
 * notTrustedText, which adds ownerNote's explanation when an owner is at fault.
 */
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
  // Leaving --user out is no error: the account is empty and wrong stays false.
  if (!name) return {};
  std::optional<platform::UserAccount> account = platform::accountNamed(*name);
  if (!account) {
    fail(command, fill(tr("--user %s: no such user"), {jsonText(*name)}));
    return {.account = std::nullopt, .wrong = true};
  }
  const uid_t running = ::geteuid();
  // Run by uid 1000, --user may name uid 1000 but not 1001; run by root, it may name either.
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

std::string ownerNote(std::uint32_t owner, const std::optional<platform::UserAccount>& person,
                      std::string_view personsEntry) {
  const std::string uid = std::to_string(owner);
  // Tested first, since advice to add --user would be useless to someone who already gave it for
  // this owner.
  if (person && person->uid == owner) {
    return fill(tr("; its owner is %s (uid %s), the person named: %s"),
                {jsonText(person->name), uid, std::string(personsEntry)});
  }
  const std::optional<platform::UserAccount> account = platform::accountOf(owner);
  if (!account) return fill(tr("; its owner is uid %s, whom this computer does not know"), {uid});
  // The uid fills both places, so an owner 1001 is answered with "--user 1001", a form the option
  // takes as well as a name.
  return fill(tr("; its owner is %s (uid %s): if they ran the wizard, name them with --user %s"),
              {jsonText(account->name), uid, uid});
}

std::string notTrustedText(const finder::HandOffAnswer& answer,
                           const std::optional<platform::UserAccount>& person) {
  const std::string text = fill(tr("not trusted: %s"), {distrustText(answer)});
  // With no owner at fault there is nobody to describe, and the reason stands alone.
  if (!answer.faultyOwner) return text;
  // The person's folders are trusted on the way: what is not is a link of theirs in root's folder,
  // which the kernel would not follow for root either.
  return text + ownerNote(*answer.faultyOwner, person,
                          tr("a link of theirs is followed only in a folder of theirs"));
}

}  // namespace host
