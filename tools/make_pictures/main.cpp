// Makes the game's 17 pictures as 24-bit PNG files in the folder given as the first argument;
// with a second argument, "en", the four with words on them in English instead
// (assets/pictures/en). The output is the same on every run (no clock, seeded sparkles), so the
// committed pictures are rebuilt byte for byte with:
//   cmake --preset release && cmake --build --preset release --target make_pictures
//   build/release/tools/make_pictures/make_pictures assets/pictures
//   build/release/tools/make_pictures/make_pictures assets/pictures/en en
// Text is set in DejaVu Serif and DejaVu Sans (fonts-dejavu-core).

#include "background.h"
#include "finishing.h"
#include "glossy_shapes.h"
#include "lettering.h"
#include "palette.h"
#include "speaker.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

namespace {

/// The shot's box.
constexpr QSize kBulletSize(7, 7);

struct Picture {
    const char* fileName;
    std::function<QImage()> make;
    /// Words are painted on it, so it comes in each language.
    bool lettered = false;
};

std::vector<Picture> allPictures(make_pictures::Language language) {
    using namespace make_pictures;
    return {
        {"fon", makePlayfield},
        // The shot is never seen: only its box counts.
        {"bullet", [] { return keyed(emptyLayer(kBulletSize), kKeyYellow, kPlayfieldOrange); }},
        {"shar", makeBallStrip},
        {"sharhit", makeCountdownStrip},
        {"result1", [] { return makeHitPopup(1); }},
        {"result3", [] { return makeHitPopup(3); }},
        {"result5", [] { return makeHitPopup(5); }},
        {"life", makeHeartStrip},
        {"miss", [language] { return makeMissPopup(language); }, true},
        {"lifes", makeLivesIcon},
        {"zvukoff", [] { return makeSpeakerIcon(kSpeakerBlack, false); }},
        {"zvukon", [] { return makeSpeakerIcon(kSpeakerBlack, true); }},
        {"zvukselectoff", [] { return makeSpeakerIcon(kHoverRed, false); }},
        {"zvukselecton", [] { return makeSpeakerIcon(kHoverRed, true); }},
        {"about1", [language] { return makeAboutTitlePage(language); }, true},
        {"about2", [language] { return makeAboutRulesPage(language); }, true},
        {"about3", [language] { return makeAboutContactPage(language); }, true},
    };
}

} // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const bool english = argc == 3 && QLatin1String(argv[2]) == QLatin1String("en");
    if (argc != 2 && !english) {
        std::fprintf(stderr, "usage: make_pictures <output folder> [en]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const auto language =
        english ? make_pictures::Language::english : make_pictures::Language::russian;
    try {
        for (const Picture& picture : allPictures(language)) {
            // Another language needs only the pictures with words on them.
            if (english && !picture.lettered) {
                continue;
            }
            const QString path = folder.filePath(QString::fromLatin1(picture.fileName) + ".png");
            if (!picture.make().save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
