/*
 * Holds the overlay's source texts in one list and builds the set of words from it, either
 * unchanged or passed through a translation function. Overlay compares the two sets to tell which
 * texts keep their hand-placed spots.
 */
#include "overlay_words.h"

// The translators' tools find the words by this marker; Qt defines it where Qt is, and here,
// with no Qt, it stands for the text itself.
#define QT_TRANSLATE_NOOP(scope, text) text

namespace vintor {

// Goes through the same list with a function that only copies, so an untranslated text compares
// equal to its counterpart here.
OverlayWords OverlayWords::asWritten() {
    return translated([](const char* text) { return std::string(text); });
}

OverlayWords OverlayWords::translated(const std::function<std::string(const char*)>& translate) {
    // Values are matched to members by position, so the order here must follow theirs. Numbers and
    // the player's name are appended directly to labels, so the blanks at their ends are part of
    // the text and a translation needs them too. The overlay decodes the results as UTF-8.
    return {
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "© 2026 команда Vintor")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "уровень ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "уровень: ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "очки: ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Вы проиграли!")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Ваш результат:")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "попадания: ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "промахи: ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "пропущено: ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "ОТПРАВИТЬ РЕЗУЛЬТАТ")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "ЗАФИКСИРОВАНА НЕЧЕСТНАЯ ИГРА!")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Начать игру")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Об игре")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Рекорды")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Выход")),
        translate(QT_TRANSLATE_NOOP("vintor::Overlay", "Повтор: ")),
    };
}

} // namespace vintor
