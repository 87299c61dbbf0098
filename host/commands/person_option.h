// --user of resolve and place: the person who ran the wizard, named by the root that runs what
// comes after it, so that the person's own hand-off and folders are trusted and nobody else's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "finder/hand_off_location.h"
#include "finder/hand_off_trust.h"
#include "host/commands/command_line.h"
#include "platform/linux/user_account.h"

namespace host {

struct NamedPerson {
  std::optional<platform::UserAccount> account;  // none without --user
  bool wrong = false;  // the usage error has been said: the command ends with kExitUsage
};

// The account --user names. A user the system does not know is wrong, and so is, for anyone but
// root, naming another user than oneself: only root's post-install has a person to be told of, and
// no one else could write as them.
NamedPerson namedPerson(std::string_view command, const Arguments& args);

// The users a hand-off may belong to: the running user and the person, if any.
finder::HandOffUsers handOffUsers(const std::optional<platform::UserAccount>& person);

// What follows the reason for an entry of owner that is not trusted where it lies: who they are,
// and how to name them when they are the person. When they are the person already named, naming
// them again would change nothing: why is personsEntry.
std::string ownerNote(std::uint32_t owner, const std::optional<platform::UserAccount>& person,
                      std::string_view personsEntry);

// The line that says answer, read for person, is not trusted; for an entry of someone not trusted,
// whose it is and how to name them when they are the person.
std::string notTrustedText(const finder::HandOffAnswer& answer,
                           const std::optional<platform::UserAccount>& person);

}  // namespace host
