#include "game_settings.h"

namespace vintor {

std::unique_ptr<QSettings> openGameSettings() {
    return std::make_unique<QSettings>(QStringLiteral("vintor"), QStringLiteral("vintor"));
}

} // namespace vintor
