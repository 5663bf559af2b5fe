/*
 * Looks up each overlay word in Qt's installed translations, under the context "vintor::Overlay".
 */
#include "overlay_translation.h"

#include <QCoreApplication>

namespace vintor {

OverlayWords translatedOverlayWords() {
    return OverlayWords::translated([](const char* text) {
        return QCoreApplication::translate("vintor::Overlay", text).toStdString();
    });
}

} // namespace vintor
