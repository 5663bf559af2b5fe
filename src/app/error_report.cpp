/*
 * Turns an error message into a modal box that holds its caller until the box is closed.
 */
#include "error_report.h"

#include <QMessageBox>

namespace vintor {

QString errorReportText(const QString& message) {
    // back() needs a non-empty string, so emptiness is tested first.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void showErrorReport(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, applicationTitle, errorReportText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace vintor
