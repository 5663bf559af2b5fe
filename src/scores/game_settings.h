#pragma once

#include <QSettings>
#include <memory>

namespace vintor {

/// The game's settings file, vintor/vintor.conf in the user's configuration folder.
std::unique_ptr<QSettings> openGameSettings();

} // namespace vintor
