#pragma once

#include <QString>
#include <string>

/// The game's one settings file, vintor/vintor.conf in the user's configuration folder, and what
/// it may hold: every key is read here, whoever asks.
namespace vintor {

/// Where the settings file is, for notices that tell the player what to edit.
std::string gameSettingsFile();

/// The score server's base address as configured: the environment variable VINTOR_SCORE_SERVER
/// when set, else the key scoreServerBase of the settings file, else the default.
/// Not yet checked: parse it with parseScoreServerBase before use.
std::string configuredScoreServerBase();

/// The language the settings file asks for ("en", "ru"); empty when it names none.
QString chosenLanguage();

/// Whether the player last chose full screen; remembered for the next start.
bool fullScreenChosen();
void rememberFullScreen(bool on);

} // namespace vintor
