/*
 * Turns key presses in a window into calls on the replay controls attached at the moment. The
 * constructor binds each set of keys to an action, and `attach` switches them on and off together.
 * A press runs its action first, then announces a jump if it was one, and last that a key was
 * used.
 */
#include "replay_keys.h"

#include <QShortcut>
#include <QWidget>
#include <utility>

namespace vintor {

ReplayKeys::ReplayKeys(QWidget& window) : QObject(&window), window(window) {
    bind({Qt::Key_Space}, Kind::Setting, [](ReplayControls& c) { c.togglePause(); });
    for (const int speed : ReplayControls::speeds) {
        bind({QKeySequence(QString::number(speed))}, Kind::Setting,
             [speed](ReplayControls& c) { c.setSpeed(speed); });
    }
    // "+" without Shift is "=" on most keyboards; the keypad's keys count too.
    bind({Qt::Key_Plus, Qt::Key_Equal, Qt::KeypadModifier | Qt::Key_Plus}, Kind::Setting,
         [](ReplayControls& c) { c.faster(); });
    bind({Qt::Key_Minus, Qt::KeypadModifier | Qt::Key_Minus}, Kind::Setting,
         [](ReplayControls& c) { c.slower(); });
    bind({Qt::Key_Left}, Kind::Jump, [](ReplayControls& c) { c.jumpBy(-jumpMs); });
    bind({Qt::Key_Right}, Kind::Jump, [](ReplayControls& c) { c.jumpBy(jumpMs); });
    bind({Qt::Key_Home}, Kind::Jump, [](ReplayControls& c) { c.seek(0); });
    // A record of 60,000 ms goes on from 59,000, so the end is still played.
    bind({Qt::Key_End}, Kind::Jump,
         [](ReplayControls& c) { c.seek(c.durationMs() - lastStretchMs); });
    // Comes after the binding, since it can only disable shortcuts that are already in the list.
    attach(nullptr);
}

void ReplayKeys::attach(ReplayControls* controls) {
    attached = controls;
    for (QShortcut* shortcut : shortcuts) {
        shortcut->setEnabled(controls != nullptr);
    }
}

void ReplayKeys::bind(const QList<QKeySequence>& keys, Kind kind,
                      std::function<void(ReplayControls&)> action) {
    auto* shortcut = new QShortcut(&window);
    shortcut->setKeys(keys);
    connect(shortcut, &QShortcut::activated, this, [this, kind, action = std::move(action)] {
        if (attached == nullptr) {
            return;
        }
        action(*attached);
        // `jumped` goes out before `used`, so a directly connected listener to `used` finds the
        // jump already dealt with.
        if (kind == Kind::Jump) {
            emit jumped();
        }
        emit used();
    });
    shortcuts.push_back(shortcut);
}

} // namespace vintor
