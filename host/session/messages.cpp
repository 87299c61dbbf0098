#include "host/session/messages.h"

#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/path.h"
#include "platform/preferred_languages.h"

// The C library's count of catalogue changes; gettext's manual has programs that change LANGUAGE
// raise it, so that translations found before are looked up again.
extern "C" int _nl_msg_cat_cntr;

namespace host {
namespace {

constexpr char kDomain[] = "installpane";

bool isCLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

}  // namespace

const char* tr(const char* english) { return dgettext(kDomain, english); }

const char* trn(const char* singular, const char* plural, unsigned long n) {
  return dngettext(kDomain, singular, plural, n);
}

std::string fill(const char* text, std::initializer_list<std::string_view> values) {
  const std::vector<std::string_view> given(values);
  std::string filled;
  std::size_t next = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // "%s" takes the next value; "%2$s" the second, for translations that reorder them.
    std::size_t index = next;
    const char* end = c + 1;
    if (*c == '%' && end[0] >= '1' && end[0] <= '9' && end[1] == '$') {
      index = static_cast<std::size_t>(end[0] - '1');
      end += 2;
    }
    if (*c == '%' && *end == 's' && index < given.size()) {
      filled += given[index];
      next = index + 1;
      c = end;
    } else {
      filled += *c;
    }
  }
  return filled;
}

std::string catalogueFolder(const std::string& programPath) {
  const std::string beside = platform::parentPath(programPath);
  const std::string built = platform::childPath(beside, "locale");
  std::error_code error;
  if (std::filesystem::is_directory(built, error)) return built;
  return platform::childPath(platform::parentPath(beside), "share/locale");
}

std::string catalogueName(const std::string& languageFolder) {
  if (languageFolder == "zh-Hans") return "zh_CN";
  if (languageFolder == "zh-Hant") return "zh_TW";
  std::string name = languageFolder;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::optional<std::string> useLanguage(const platform::EnvironmentLookup& environment,
                                       const std::string& folder) {
  bindtextdomain(kDomain, folder.c_str());
  // The texts are UTF-8 whatever the locale's character set, as the pane's are.
  bind_textdomain_codeset(kDomain, "UTF-8");
  std::optional<std::string> chosen;
  for (const std::string& language :
       platform::languageFolderCandidates(platform::preferredLanguages(environment))) {
    if (language == "en") break;
    const std::string name = catalogueName(language);
    if (::access((folder + "/" + name + "/LC_MESSAGES/" + kDomain + ".mo").c_str(), R_OK) == 0) {
      chosen = name;
      break;
    }
  }
  ++_nl_msg_cat_cntr;
  // gettext looks for a catalogue under every entry of LANGUAGE, so it gets only the entries that
  // count.
  std::optional<std::string> previous = environment("LANGUAGE");
  if (previous) previous = platform::boundedLanguageList(*previous);
  if (!chosen) {
    if (previous) ::setenv("LANGUAGE", previous->c_str(), 1);
    // English came first: gettext must find no catalogue even where LANGUAGE names one after it
    // ("en_GB:de") and the locale lets it heed LANGUAGE, as Qt's does.
    bindtextdomain(kDomain, "/dev/null");
    return std::nullopt;
  }
  // The rest of the list stays behind it, for the pane, which looks for its own tables.
  std::string list = *chosen;
  if (previous && !previous->empty()) list += ":" + *previous;
  ::setenv("LANGUAGE", list.c_str(), 1);
  keepLanguageHeard();
  return chosen;
}

void keepLanguageHeard() {
  if (!isCLocale(std::setlocale(LC_MESSAGES, nullptr))) return;
  // The user's own messages locale when it is installed; else C.UTF-8, which the C library
  // ships, unlike the locales of other languages.
  if (!isCLocale(std::setlocale(LC_MESSAGES, ""))) return;
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) std::setlocale(LC_MESSAGES, "C.utf8");
}

std::optional<std::string> catalogueLanguage() {
  // The empty message's translation is the catalogue's header; it is empty with no catalogue.
  const std::string_view header = dgettext(kDomain, "");
  constexpr std::string_view kField = "Language: ";
  const std::size_t at = header.find(kField);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = header.substr(at + kField.size());
  const std::string_view language = rest.substr(0, rest.find('\n'));
  if (language.empty()) return std::nullopt;
  return std::string(language);
}

bool rightToLeft() {
  // GTK's convention, which translators know: the catalogue of a right-to-left language
  // translates this message as "default:RTL".
  // TRANSLATORS: "default:RTL" for a language written right to left, else "default:LTR".
  return std::strcmp(tr("default:LTR"), "default:RTL") == 0;
}

}  // namespace host
