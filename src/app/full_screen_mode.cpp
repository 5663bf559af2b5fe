/*
 * Switches the window between a fixed-size window and full screen: the shortcut and a full-screen
 * start both go through set(), which changes the size limits along with the mode and stores the
 * choice.
 */
#include "full_screen_mode.h"

#include "playfield.h"
#include "scores/game_settings.h"

#include <QScreen>
#include <QShortcut>
#include <QString>
#include <QWidget>

namespace vintor {

FullScreenMode::FullScreenMode(QWidget& window)
    : window(window), switchKey(new QShortcut(&window)) {
    // The keypad's Enter is a key of its own in Qt and carries the keypad modifier, so it needs
    // its own entry.
    switchKey->setKeys({Qt::Key_F11, Qt::AltModifier | Qt::Key_Return,
                        Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Enter});
    QObject::connect(switchKey, &QShortcut::activated, &window,
                     [this] { set(!this->window.isFullScreen()); });
}

void FullScreenMode::showChosen() {
    if (fullScreenChosen()) {
        set(true);
    } else {
        // Skips set(), so the window keeps the size limits it already has and nothing is stored.
        window.show();
    }
}

void FullScreenMode::set(bool fullScreen) {
    if (fullScreen) {
        // A fixed size is an equal minimum and maximum; both are lifted first, or they would hold
        // the window at the field's size.
        window.setMinimumSize(0, 0);
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window.showFullScreen();
        // Without a window manager nobody else sizes a full-screen window.
        if (const QScreen* shownOn = window.screen()) {
            window.setGeometry(shownOn->geometry());
        }
    } else {
        window.showNormal();
        window.setFixedSize(Playfield::surfaceWidth, Playfield::surfaceHeight);
    }
    rememberFullScreen(fullScreen);
}

} // namespace vintor
