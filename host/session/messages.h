// The wizard's own texts (not the pane's, which come from its bundle) in the user's language.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/preferred_languages.h"

namespace host {

// The text for english in the user's language, or english itself when no catalogue has it. The
// English text is the message's key, as translators of gettext catalogues expect.
const char* tr(const char* english);

// The form of a text that counts n things, in the user's language: languages have one to six
// such forms, which the catalogue's Plural-Forms rule picks from.
const char* trn(const char* singular, const char* plural, unsigned long n);

// english itself, marked for the catalogue: a text that goes on in English (to the automation
// interface) and is translated with tr() only where a person reads it.
constexpr const char* noTr(const char* english) { return english; }

// text with the values in place of its "%s" in turn, or of "%1$s", "%2$s" (C formats, so that
// msgfmt checks that translations keep them), e.g. fill(tr("Folder: %s"), {folder}).
std::string fill(const char* text, std::initializer_list<std::string_view> values);

// Where the compiled catalogues are, <folder>/<language>/LC_MESSAGES/installpane.mo, for the
// program at programPath: locale/ beside it in the build, else ../share/locale as installed.
std::string catalogueFolder(const std::string& programPath);

// The catalogue name for a pane language folder name: gettext's underscore for the region, and
// the regions distributions name the two Chinese scripts by ("zh-Hans" is zh_CN).
std::string catalogueName(const std::string& languageFolder);

// Picks the language by the pane's rule (the first preferred language with a catalogue in
// folder, else English) and makes tr() speak it. Sets LANGUAGE, so call it before any thread
// starts. Gives the catalogue's name, none for English.
std::optional<std::string> useLanguage(const platform::EnvironmentLookup& environment,
                                       const std::string& folder);

// gettext heeds LANGUAGE only while the messages locale is not C; a toolkit that resets the
// locale (Qt does at start) calls this afterwards.
void keepLanguageHeard();

// The language of the catalogue in use ("pt_BR"), from its header; none for English.
std::optional<std::string> catalogueLanguage();

// Whether the chosen language is written right to left, as its catalogue says.
bool rightToLeft();

}  // namespace host
