#include "language/game_language.h"
#include "main_window.h"
#include "scores/game_settings.h"
#include "screen/game_fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QLocale>

namespace {

/// Answers --help and --version, before any window system is needed; the game itself takes no
/// options, and the ones it does not know are Qt's own (-platform, …), left to QApplication.
void answerInformationOptions(int& argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Vintor 3.0, an arcade game of reaction: click the green balls before they burst.\n\n"
        "The high-score table comes from the score server named by the environment variable\n"
        "VINTOR_SCORE_SERVER (http://host or http://host:port), else by the key scoreServerBase\n"
        "of the settings file ~/.config/vintor/vintor.conf, else http://127.0.0.1:8077.\n\n"
        "The game speaks Russian, or English where the system's language is English\n"
        "(LANGUAGE or LANG en_*); the key language=en or language=ru of the settings file\n"
        "chooses for good."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    parser.parse(arguments);
    if (parser.isSet(help) || parser.isSet(version)) {
        // Both print and exit; they need an application object, one without a display will do.
        const QCoreApplication withoutDisplay(argc, argv);
        parser.process(withoutDisplay);
    }
}

/// The window's icon: the desktop icon at each of its sizes, compiled into the program so that
/// it shows uninstalled too.
QIcon gameIcon() {
    QIcon icon;
    const QDir icons(QStringLiteral(":/icons"));
    for (const QString& name : icons.entryList(QDir::Files)) {
        icon.addFile(icons.filePath(name));
    }
    return icon;
}

/// Speaks the language the settings file or the system asks for, before any text is made.
void speakChosenLanguage() {
    const QString language =
        vintor::chooseLanguage(vintor::chosenLanguage(), QLocale::system().uiLanguages());
    if (language != vintor::gameLanguageTag()) {
        vintor::installTranslation(language);
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("vintor"));
    QApplication::setApplicationVersion(QStringLiteral(VINTOR_VERSION));
    answerInformationOptions(argc, argv);
    // Desktops match the window to its menu entry and icon by the desktop file's name: Wayland's
    // app id is taken from the desktop file name, X11's WM_CLASS class from the application name.
    const QString desktopId = QStringLiteral("org.vintor.Vintor");
    QApplication::setDesktopFileName(desktopId);
    QApplication::setApplicationName(desktopId);
    QApplication application(argc, argv);
    speakChosenLanguage();
    QApplication::setWindowIcon(gameIcon());
    vintor::registerGameFonts();
    vintor::MainWindow mainWindow;
    mainWindow.screenMode().showChosen();
    return QApplication::exec();
}
