#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace vintor {

/// Runs the event loop until `done` holds, for at most `limitMs`; whether it came to hold.
template <class Condition> bool processEventsUntil(Condition done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return done();
}

} // namespace vintor
