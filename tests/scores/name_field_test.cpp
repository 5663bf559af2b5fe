#include "scores/name_field.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace vintor {
namespace {

/// Types each character as a key press that carries it as text, as a keyboard layout does.
void type(NameField& field, const QString& text) {
    for (QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &press);
    }
}

void focusIn(NameField& field, Qt::FocusReason reason) {
    QFocusEvent entering(QEvent::FocusIn, reason);
    QApplication::sendEvent(&field, &entering);
}

/// An empty field, as after the player's first click into it.
struct EmptyField : testing::Test {
    EmptyField() { field.clear(); }
    NameField field;
};

// Catches a field that starts empty or greyed out instead of with the prompt as its text, and
// one that can be given more than 36 characters.
TEST(NameField, StartsWithThePromptAsItsText) {
    NameField field;
    EXPECT_EQ(field.text(), QStringLiteral("Введите ваше имя"));
    EXPECT_TRUE(field.placeholderText().isEmpty());
    field.setText(QString(40, u'x'));
    EXPECT_EQ(field.text(), QString(36, u'x'));
}

// Catches a prompt that survives a click or Tab into the field, a typed name that survives
// leaving and coming back, and a field emptied merely because its window became active again.
TEST(NameField, IsEmptiedWheneverFocusComesFromAnotherControl) {
    for (Qt::FocusReason reason :
         {Qt::MouseFocusReason, Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::OtherFocusReason}) {
        NameField field;
        focusIn(field, reason);
        EXPECT_TRUE(field.text().isEmpty()) << "reason " << reason;
    }
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        NameField field;
        focusIn(field, reason);
        EXPECT_EQ(field.text(), NameField::prompt()) << "reason " << reason;
    }
}

// Catches a filter that lets a query delimiter, a space or a Russian letter in, or one that
// refuses the characters a name may have. (The byte table itself is tested with the encoding.)
TEST_F(EmptyField, TakesTypedNameCharactersAndRefusesTheRest) {
    type(field, QStringLiteral(" !\"#$%&*+,./:;<>?@[]^`{|}~ЁёжЯ№"));
    EXPECT_TRUE(field.text().isEmpty()) << field.text().toStdString();
    type(field, QStringLiteral("Az09'()-=\\_€«ї"));
    EXPECT_EQ(field.text(), QStringLiteral("Az09'()-=\\_€«ї"));
}

// Catches characters outside the Windows-1251 code page getting into the field, typed or pasted.
TEST_F(EmptyField, DropsCharactersWithoutAWindows1251Code) {
    type(field, QStringLiteral("a中b"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("c中d"));
    field.paste();
    EXPECT_EQ(field.text(), QStringLiteral("abcd"));
}

// Catches a 37th character, typed or pasted, and a paste filtered like typing.
TEST_F(EmptyField, HoldsAtMost36CharactersAndTakesPastedDelimiters) {
    type(field, QString(40, QLatin1Char('x')));
    EXPECT_EQ(field.text().size(), 36);

    field.clear();
    QApplication::clipboard()->setText(QStringLiteral("a&b#c%d e+f?") + QString(40, u'y'));
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field.text(), (QStringLiteral("a&b#c%d e+f?") + QString(40, u'y')).left(36));
}

struct PasteCase {
    const char* name;
    QString before;
    /// Where the paste goes in `before`.
    int cursor;
    QString pasted;
    QString after;
};

void PrintTo(const PasteCase& test, std::ostream* out) {
    *out << test.name;
}

class NamePaste : public ::testing::TestWithParam<PasteCase> {};

// Catches characters without a Windows-1251 code that count toward the 36 places before they
// are dropped (the name comes out short), and a paste that pushes the end of the name out.
TEST_P(NamePaste, DropsForeignCharactersBeforeCuttingTo36) {
    NameField field;
    field.setText(GetParam().before);
    field.setCursorPosition(GetParam().cursor);
    QApplication::clipboard()->setText(GetParam().pasted);
    field.paste();
    EXPECT_EQ(field.text(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, NamePaste,
    ::testing::Values(
        PasteCase{"IntoEmptyField", "", 0, QString(20, u'中') + QString(40, u'a'),
                  QString(36, u'a')},
        PasteCase{"Interleaved", "", 0, QString("中a").repeated(40), QString(36, u'a')},
        PasteCase{"IntoTheMiddle", "abcd", 2, QStringLiteral("x中") + QString(40, u'y'),
                  QStringLiteral("abx") + QString(31, u'y') + QStringLiteral("cd")},
        PasteCase{"IntoAFullField", QString(36, u'a'), 10, QStringLiteral("xyz"),
                  QString(36, u'a')}),
    [](const auto& info) { return info.param.name; });

// Catches Enter that does not ask for the send, and Backspace blocked as a control character.
TEST_F(EmptyField, EnterAsksForTheSendAndBackspaceEdits) {
    type(field, QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("a"));
    QSignalSpy sendAsked(&field, &QLineEdit::returnPressed);
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(sendAsked.count(), 1);
}

} // namespace
} // namespace vintor
