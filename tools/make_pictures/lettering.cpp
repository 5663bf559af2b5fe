#include "lettering.h"

#include "finishing.h"
#include "palette.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

namespace make_pictures {

namespace {

/// Frame of the popups and of the countdown.
constexpr QSize kPopupFrame(98, 98);
constexpr int kCountdownFrames = 11;
/// Pixel sizes that give digits about 12 px (countdown) and 14 px (hit points) tall.
constexpr int kCountdownPixelSize = 16;
constexpr int kHitDigitPixelSize = 19;
/// Pixel size and narrowing (percent of the normal width) that set the miss word about 62 x 14 px.
constexpr int kMissPixelSize = 18;
constexpr int kMissStretch = 82;

/// About page size and the margin kept free on its left and right.
constexpr QSize kAboutPage(600, 250);
constexpr int kAboutSideMargin = 24;
/// Letter sizes of the about pages: the game's name, the version and the invitation, the rest.
constexpr int kTitlePixelSize = 44;
constexpr int kLeadPixelSize = 22;
constexpr int kBodyPixelSize = 19;
/// Space between lines of one group, and between groups or paragraphs.
constexpr int kLineGap = 6;
constexpr int kSectionGap = 18;

constexpr const char* kSerifFamily = "DejaVu Serif";
constexpr const char* kSansFamily = "DejaVu Sans";

/// One block of an about page: wrapped and centred, `gapAbove` px below the block before it.
struct TextBlock {
    QString text;
    int pixelSize;
    bool bold;
    int gapAbove;
};

/// The installed face, so that the pictures come out the same on every build machine that has it.
QFont installedFont(const char* family, int pixelSize, bool bold) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    if (QFontInfo(font).family() != QString::fromLatin1(family)) {
        throw std::runtime_error(std::string("font not installed: ") + family);
    }
    return font;
}

/// A word or number in the middle of the frame, moved to the exact centre afterwards.
QImage centredWord(QSize frame, const QString& word, const QFont& font, QRgb ink) {
    QImage layer = emptyLayer(frame);
    QPainter painter(&layer);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(ink));
    painter.drawText(QRect(QPoint(0, 0), frame), Qt::AlignCenter, word);
    painter.end();
    return centred(layer);
}

int wrappedFlags() {
    return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
}

/// The blocks stacked one under the other, each centred across the page, and the whole stack
/// centred top to bottom.
QImage aboutPage(const std::vector<TextBlock>& blocks) {
    QImage layer = emptyLayer(kAboutPage);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    const int width = kAboutPage.width() - 2 * kAboutSideMargin;

    std::vector<int> heights;
    int total = 0;
    for (const TextBlock& block : blocks) {
        painter.setFont(installedFont(kSerifFamily, block.pixelSize, block.bold));
        const QRect needed = painter.boundingRect(QRect(0, 0, width, kAboutPage.height()),
                                                  wrappedFlags(), block.text);
        heights.push_back(needed.height());
        total += block.gapAbove + needed.height();
    }

    int top = (kAboutPage.height() - total) / 2;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        top += blocks[i].gapAbove;
        painter.setFont(installedFont(kSerifFamily, blocks[i].pixelSize, blocks[i].bold));
        painter.drawText(QRect(kAboutSideMargin, top, width, heights[i]), wrappedFlags(),
                         blocks[i].text);
        top += heights[i];
    }
    painter.end();
    // The letters are smoothed towards the key itself, so their edges stay orange-black shades.
    return keyed(layer, kKeyAboutOrange, kKeyAboutOrange);
}

} // namespace

QImage makeCountdownStrip() {
    const QFont font = installedFont(kSerifFamily, kCountdownPixelSize, true);
    std::vector<QImage> frames;
    for (int frame = 0; frame < kCountdownFrames; ++frame) {
        const QImage layer =
            centredWord(kPopupFrame, QString::number(kCountdownFrames - frame), font, kDigitGreen);
        frames.push_back(keyed(layer, kKeyYellow, kPlayfieldOrange));
    }
    return strip(frames);
}

QImage makeHitPopup(int points) {
    const QFont font = installedFont(kSerifFamily, kHitDigitPixelSize, true);
    return keyed(centredWord(kPopupFrame, QString::number(points), font, kDigitGreen), kKeyYellow,
                 kPlayfieldOrange);
}

QImage makeMissPopup(Language language) {
    QFont font = installedFont(kSansFamily, kMissPixelSize, true);
    font.setStretch(kMissStretch);
    const QString word =
        language == Language::english ? QStringLiteral("miss") : QStringLiteral("промах");
    return keyed(centredWord(kPopupFrame, word, font, kMissBlue), kKeyTurquoise, kPlayfieldOrange);
}

QImage makeAboutTitlePage(Language language) {
    if (language == Language::english) {
        return aboutPage({
            {QStringLiteral("Vintor"), kTitlePixelSize, true, 0},
            {QStringLiteral("version 3.0"), kLeadPixelSize, false, kLineGap},
            {QStringLiteral("Released on 1 September 2025"), kBodyPixelSize, false, kSectionGap},
            {QStringLiteral("Made by the Vintor team"), kBodyPixelSize, false, kLineGap},
            {QStringLiteral("Built with C++ and Qt"), kBodyPixelSize, false, kLineGap},
        });
    }
    return aboutPage({
        {QStringLiteral("Vintor"), kTitlePixelSize, true, 0},
        {QStringLiteral("версия 3.0"), kLeadPixelSize, false, kLineGap},
        {QStringLiteral("Дата выпуска: 1 сентября 2025 года"), kBodyPixelSize, false, kSectionGap},
        {QStringLiteral("Автор: команда Vintor"), kBodyPixelSize, false, kLineGap},
        {QStringLiteral("Сделано на C++ и Qt"), kBodyPixelSize, false, kLineGap},
    });
}

QImage makeAboutRulesPage(Language language) {
    if (language == Language::english) {
        return aboutPage({
            {QStringLiteral("This game trains and tests your reactions, the accuracy of your "
                            "mouse clicks and the speed of your aim.\nClick the balls that "
                            "appear on the screen."),
             kBodyPixelSize, false, 0},
            {QStringLiteral("Every ball you hit scores: the sooner you hit it, the more points. "
                            "Each miss and each ball let slip costs a life."),
             kBodyPixelSize, false, kSectionGap},
        });
    }
    return aboutPage({
        {QStringLiteral("Эта игра тренирует и проверяет вашу реакцию, точность щелчков "
                        "мышью и скорость прицеливания.\nЩёлкайте по шарикам, появляющимся "
                        "на экране."),
         kBodyPixelSize, false, 0},
        {QStringLiteral("Каждый сбитый шарик приносит очки: чем раньше он сбит, тем больше "
                        "очков. Каждый промах и каждый пропущенный шарик отнимают одну жизнь."),
         kBodyPixelSize, false, kSectionGap},
    });
}

QImage makeAboutContactPage(Language language) {
    if (language == Language::english) {
        return aboutPage({
            {QStringLiteral("Write to us! We will be glad of your questions, remarks and wishes."),
             kLeadPixelSize, false, 0},
            {QStringLiteral("Mail: vintor@example.org"), kBodyPixelSize, false, kSectionGap},
            {QStringLiteral("Site: www.example.org/vintor"), kBodyPixelSize, false, kLineGap},
            {QStringLiteral("High scores: scores.example.org/vintor3"), kBodyPixelSize, false,
             kLineGap},
        });
    }
    return aboutPage({
        {QStringLiteral("Пишите нам! Мы будем рады вашим вопросам, замечаниям и пожеланиям."),
         kLeadPixelSize, false, 0},
        {QStringLiteral("Почта: vintor@example.org"), kBodyPixelSize, false, kSectionGap},
        {QStringLiteral("Сайт: www.example.org/vintor"), kBodyPixelSize, false, kLineGap},
        {QStringLiteral("Рекорды: scores.example.org/vintor3"), kBodyPixelSize, false, kLineGap},
    });
}

} // namespace make_pictures
