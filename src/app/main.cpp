#include "main_window.h"
#include "screen/game_fonts.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vintor"));
    vintor::registerGameFonts();
    vintor::MainWindow mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
