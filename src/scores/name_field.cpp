#include "name_field.h"

#include "name_encoding.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>

namespace vintor {

namespace {

/// A character the field can hold: one that has a Windows-1251 code.
bool fitsCodePage(QChar character) {
    return windows1251Code(character).has_value();
}

/// A character typed (not pasted) that the field takes.
bool acceptsTyped(QChar character) {
    const auto code = windows1251Code(character);
    return code && nameFieldAccepts(*code);
}

/// Keeps the name to what the field may hold, however it got in (typed, pasted, dropped or set):
/// of what was added since the last accepted text, characters without a Windows-1251 code are
/// dropped first, then the rest is cut to the room left, so a paste fills all 36 places.
class NameValidator : public QValidator {
public:
    NameValidator(const QString& text, QObject* parent) : QValidator(parent), accepted(text) {}

    State validate(QString& input, int& position) const override {
        if (input == accepted) {
            return Acceptable;
        }
        // The text kept at both ends; what lies between them is what was added.
        const qsizetype shorter = std::min(input.size(), accepted.size());
        qsizetype kept = 0;
        while (kept < shorter && input[kept] == accepted[kept]) {
            ++kept;
        }
        qsizetype keptAtEnd = 0;
        while (keptAtEnd < shorter - kept &&
               input[input.size() - 1 - keptAtEnd] == accepted[accepted.size() - 1 - keptAtEnd]) {
            ++keptAtEnd;
        }
        QString added = input.mid(kept, input.size() - kept - keptAtEnd);
        added.removeIf([](QChar character) { return !fitsCodePage(character); });
        added.truncate(std::max<qsizetype>(NameField::maxNameLength - kept - keptAtEnd, 0));
        input = input.left(kept) + added + input.right(keptAtEnd);
        position = static_cast<int>(kept + added.size());
        accepted = input;
        return Acceptable;
    }

private:
    /// The field's text as last accepted.
    mutable QString accepted;
};

/// Whether focus arriving for this reason came from another control of the window, rather than
/// the window itself being activated again or a popup closing.
bool fromAnotherControl(Qt::FocusReason reason) {
    switch (reason) {
    case Qt::MouseFocusReason:
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

} // namespace

QString NameField::prompt() {
    return tr("Введите ваше имя");
}

NameField::NameField(QWidget* parent) : QLineEdit(prompt(), parent) {
    setObjectName(QStringLiteral("nameField"));
    // The validator cuts to the longest name; a length limit of the line edit would cut a paste
    // before its foreign characters are dropped.
    setValidator(new NameValidator(text(), this));
}

void NameField::keyPressEvent(QKeyEvent* event) {
    // Control characters (Backspace, Enter, the clipboard keys) and keys without text always
    // reach the field.
    const QString typed = event->text();
    if (typed.isEmpty() || typed.front().unicode() < 0x20) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QString kept;
    for (QChar character : typed) {
        if (acceptsTyped(character)) {
            kept += character;
        }
    }
    if (kept == typed) {
        QLineEdit::keyPressEvent(event);
    } else if (!kept.isEmpty()) {
        insert(kept);
    }
    event->accept();
}

void NameField::focusInEvent(QFocusEvent* event) {
    if (fromAnotherControl(event->reason())) {
        clear();
    }
    QLineEdit::focusInEvent(event);
}

} // namespace vintor
