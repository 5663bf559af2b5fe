#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace vintor {

/// The caption of the main window and of the error box.
inline const QString applicationTitle = QStringLiteral("Vintor 3.0");

/// The error box's text: a full stop is added when the last character sorts after ".", so a
/// message ending in a letter or digit reads as a sentence and one ending in "!" or "." is left.
QString errorReportText(const QString& message);

/// Shows the message in a modal box with the critical icon, captioned with the game's title.
void showErrorReport(QWidget* parent, const QString& message);

/// Runs one event handler. An error that escapes it is shown in the error box and the game goes
/// on, so no single failure in a tick, timer or click ends the program.
template <class Handler> void runHandler(QWidget* parent, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        showErrorReport(parent, QString::fromUtf8(error.what()));
    }
}

} // namespace vintor
