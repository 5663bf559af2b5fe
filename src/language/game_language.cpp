/*
 * Chooses between Russian and English, installs the matching translation and tells which language
 * is in force. The choice is not stored: the tag is read through the installed translation, so it
 * stays "ru" until installTranslation has succeeded.
 */
#include "game_language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace vintor {

namespace {

const QString russian = QStringLiteral("ru");
const QString english = QStringLiteral("en");

/// "en" of "en-GB", "en_US.UTF-8" or "en".
QString primaryLanguage(const QString& tag) {
    // Two cuts: "en_US.UTF-8" becomes "en_US.UTF", then "en".
    return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

QString gameLanguageTag() {
    // The translation names its own language; without one the texts are as written.
    return QCoreApplication::translate("vintor::GameLanguage", "ru",
                                       "the language tag of this translation");
}

TextLanguage gameTextLanguage() {
    return gameLanguageTag() == english ? TextLanguage::english : TextLanguage::russian;
}

QString chooseLanguage(const QString& setting, const QStringList& uiLanguages) {
    const QString chosen = setting.trimmed().toLower();
    if (chosen == russian || chosen == english) {
        return chosen;
    }
    // Only the first language counts: "de-DE" before "en-US" still gives Russian.
    if (!uiLanguages.isEmpty() && primaryLanguage(uiLanguages.first()) == english) {
        return english;
    }
    return russian;
}

bool installTranslation(const QString& tag) {
    // installTranslator takes no ownership, so the application is made the parent.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/translations/vintor_") + tag)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace vintor
