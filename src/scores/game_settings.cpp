/*
 * Reads and writes the player's settings through a QSettings opened afresh for each call, so no
 * value is cached here between calls.
 */
#include "game_settings.h"

#include "protocol/score_protocol.h"
#include "score_server_address.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>
#include <memory>

namespace vintor {

namespace {

const QString scoreServerKey = QStringLiteral("scoreServerBase");
const QString languageKey = QStringLiteral("language");
const QString fullScreenKey = QStringLiteral("fullScreen");

std::unique_ptr<QSettings> openGameSettings() {
    return std::make_unique<QSettings>(QStringLiteral("vintor"), QStringLiteral("vintor"));
}

} // namespace

std::string gameSettingsFile() {
    return openGameSettings()->fileName().toStdString();
}

std::string configuredScoreServerBase() {
    // Null means unset: a variable set to nothing is empty but not null, so it still wins over the
    // file.
    if (const QByteArray fromEnvironment = qgetenv("VINTOR_SCORE_SERVER");
        !fromEnvironment.isNull()) {
        return fromEnvironment.toStdString();
    }
    const QVariant fromSettings = openGameSettings()->value(scoreServerKey);
    if (fromSettings.isValid()) {
        return fromSettings.toString().toStdString();
    }
    // Where the project's own score server listens unless told otherwise.
    return ScoreServerAddress{std::string(score_protocol::defaultHost), score_protocol::defaultPort}
        .base();
}

QString chosenLanguage() {
    // A missing key gives an invalid QVariant, which toString turns into an empty string.
    return openGameSettings()->value(languageKey).toString();
}

bool fullScreenChosen() {
    return openGameSettings()->value(fullScreenKey, false).toBool();
}

void rememberFullScreen(bool on) {
    // The temporary QSettings dies at the end of this statement, and its destructor writes the
    // change out.
    openGameSettings()->setValue(fullScreenKey, on);
}

} // namespace vintor
