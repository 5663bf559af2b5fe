#pragma once

#include "game/text_language.h"

#include <QString>
#include <QStringList>

namespace vintor {

/// The language the game speaks, as a language tag: "ru" for the texts as written, or the
/// language of the translation installed at start-up ("en").
QString gameLanguageTag();

/// The language the game speaks, as the words it shares with the score server are looked up.
TextLanguage gameTextLanguage();

/// The language to speak: the settings file's `language` value when it names one we have,
/// else English for a system whose first language is English (`uiLanguages` as QLocale lists
/// them: "en-GB", "ru-RU", …), else Russian. Answers "en" or "ru".
QString chooseLanguage(const QString& setting, const QStringList& uiLanguages);

/// Installs the program's translation into the language `tag` ("en") for the whole run. Russian,
/// the texts' own language, needs none; false when the program carries no such translation.
bool installTranslation(const QString& tag);

} // namespace vintor
