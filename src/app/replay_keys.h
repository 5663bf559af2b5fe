#pragma once

#include "game/replay_controls.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <vector>

class QShortcut;
class QWidget;

namespace vintor {

/// The keys of a watched record, wherever the keyboard focus is in the window: Space pauses and
/// goes on; 1, 2 and 4 set the speed, + and − step it; ← and → jump 10 s back and on; Home
/// and End go to the start and to the last second.
class ReplayKeys : public QObject {
    Q_OBJECT
public:
    /// A jump of ← and →.
    static constexpr std::int64_t jumpMs = 10'000;
    /// End leaves this much of the record to watch.
    static constexpr std::int64_t lastStretchMs = 1000;

    /// The keys of `window`, off until a record is attached.
    explicit ReplayKeys(QWidget& window);

    /// The keys act on `controls` from now on; none turns them off.
    void attach(ReplayControls* controls);

signals:
    /// A key acted on the record.
    void used();
    /// The game jumped to another moment of its record.
    void jumped();

private:
    enum class Kind { Setting, Jump };
    void bind(const QList<QKeySequence>& keys, Kind kind,
              std::function<void(ReplayControls&)> action);

    QWidget& window;
    std::vector<QShortcut*> shortcuts;
    ReplayControls* attached = nullptr;
};

} // namespace vintor
