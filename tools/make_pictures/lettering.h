#pragma once

#include <QImage>

namespace make_pictures {

/// The language of the words on the pictures.
enum class Language {
    russian,
    english,
};

/// "sharhit": eleven frames counting down from 11 to 1 in small green digits, on yellow.
QImage makeCountdownStrip();

/// "result1", "result3", "result5": the points of a hit as one green serif digit, on yellow.
QImage makeHitPopup(int points);

/// "miss": the word for a miss in bold blue, on turquoise.
QImage makeMissPopup(Language language);

/// "about1" to "about3": the about pages, black serif text on orange.
QImage makeAboutTitlePage(Language language);
QImage makeAboutRulesPage(Language language);
QImage makeAboutContactPage(Language language);

} // namespace make_pictures
