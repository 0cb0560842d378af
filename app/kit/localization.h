#pragma once
// The interface's texts in the language of this run. Every text is written in Romanian and is its own
// id in Qt's translation files (app/translations): the Romanian interface shows it as written, the
// English one shows its translation, and a text the file lacks shows unchanged. Names, paths and other
// data are never looked up. The language is fixed at start-up: choosing another one in the settings
// takes effect at the next start.
//
// lupdate finds the texts as the literal arguments of localized(), localizedCount() and qtTrId()
// (scripts/translations.sh); a text kept for later is marked where it is written with QT_TRID_NOOP
// (ORVANE_TEXT in the core, which has no Qt, and in the update helper).
#include <QLocale>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>

#include "core/base/iso_date.h"

namespace orvane::kit {

enum class InterfaceLanguage { romanian, english };

// The language a stored "language" value names: "en" is English; anything else, or nothing, Romanian.
InterfaceLanguage interfaceLanguageFor(const std::optional<std::string>& code);

// Makes `language` the interface's from now on: its translation file (English for the application's
// texts; Romanian for the texts of Qt's own dialogs, which Qt ships no Romanian for) and its locale,
// the default of every QLocale, so dates, numbers and durations follow it. The application calls it
// once, at start-up, after the application object exists; tests call it to switch.
void installInterfaceLanguage(InterfaceLanguage language);

// The language installed last; Romanian before any.
InterfaceLanguage interfaceLanguage();
bool englishInterface();

// The locale of the interface's dates and numbers: en_US or ro_RO.
QLocale interfaceLocale();

// `romanian` as the user reads it.
QString localized(const QString& romanian);
QString localized(const char* romanianUtf8);

// A message the core or the model composed (an error, a status line) as the user reads it: the whole
// message when it is a text of the translation file; else, when it is made from one of the core's
// templates (a text with details, %1 … %9, that the core fills), the template translated with each
// detail put back and taken the same way (the template with the most words of its own wins); else a
// known lead before ": " (the lead itself, or it with ": ") translated and the rest taken the same way;
// else a known phrase with its closing full stop, also when only its first letter was raised. Anything
// else (a path, a name, a foreign system's text) stays as it came. The Romanian interface shows every
// message as it came.
QString localizedMessage(const QString& message);

// The text of `key`, whose integers stand as "%lld", in the user's language, each "%lld" replaced by
// the next of `numbers`, in order. The first number chooses the translation's plural form.
QString localizedCount(const char* key, long long n);
QString localizedCount(const char* key, std::initializer_list<long long> numbers);

// A date alone, abbreviated, on the local calendar: "Mar 4, 2026" in the English interface,
// "4 mar. 2026" in the Romanian one.
QString abbreviatedDateText(Date date);

}  // namespace orvane::kit
