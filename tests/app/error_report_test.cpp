#include "app/error_report.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace vintor {
namespace {

struct TextCase {
    const char* message;
    const char* shown;
};

// Catches a full stop added after closing punctuation, or missing after a letter or digit:
// it goes on whenever the last character sorts after ".".
TEST(ErrorReportText, AddsAFullStopWhenTheLastCharacterSortsAfterIt) {
    const TextCase cases[] = {
        {"Image 'x' not found", "Image 'x' not found."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"a, b,", "a, b,"},
        {"(note)", "(note)"},
        {"trailing space ", "trailing space "},
        {"code 5", "code 5."},
        {"path/", "path/."},
        {"Ошибка", "Ошибка."},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(errorReportText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
    }
}

// Catches an error that ends the program or escapes the handler instead of being shown in the
// captioned critical box.
TEST(ErrorReport, AnEscapingErrorIsShownInACriticalBoxAndTheHandlerReturns) {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    closer.start(0);
    runHandler(nullptr, [] { throw std::runtime_error("Image 'x' not found"); });
    closer.stop();
    EXPECT_EQ(caption, QStringLiteral("Vintor 3.0"));
    EXPECT_EQ(text, QStringLiteral("Image 'x' not found."));
    EXPECT_EQ(icon, QMessageBox::Critical);
}

} // namespace
} // namespace vintor
