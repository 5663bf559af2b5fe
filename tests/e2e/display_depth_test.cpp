#include "game_screens.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace vintor::e2e {
namespace {

/// Long enough for a hundred frame ticks.
constexpr milliseconds runningTime{1500};

// Catches a program that floods standard error on a display it cannot paint (Qt's painter
// warnings, four a frame), or that does not say plainly why its window stays black.
TEST(WholeProgram, SaysOnceThatAnEightBitDisplayIsNotSupported) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString errorLog = folder.filePath(QStringLiteral("stderr.txt"));
    Program vintor(VINTOR_PROGRAM, {"QT_QPA_PLATFORM=xcb"}, errorLog.toStdString());
    Screen screen;
    const std::optional<WindowId> window = screen.findWindow("Vintor 3.0", windowTimeout);
    ASSERT_TRUE(window.has_value()) << "no window titled Vintor 3.0";
    std::this_thread::sleep_for(runningTime);
    screen.closeWindow(*window);
    EXPECT_EQ(vintor.waitForExit(exitTimeout), std::optional<int>(0));

    QFile log(errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_EQ(written.count(QStringLiteral("colour depth of 8 bits is not supported; the game "
                                           "needs 15 bits or more")),
              1)
        << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("QPainter"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QStringLiteral("paintEngine"))) << written.toStdString();
}

} // namespace
} // namespace vintor::e2e
