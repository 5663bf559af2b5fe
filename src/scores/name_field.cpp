#include "name_field.h"

#include "name_encoding.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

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

/// Drops whatever the code page cannot hold, from pasted or dropped text too.
class CodePageValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override {
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (!fitsCodePage(input[i])) {
                input.remove(i, 1);
                if (position > i) {
                    --position;
                }
            }
        }
        return Acceptable;
    }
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

NameField::NameField(QWidget* parent) : QLineEdit(prompt, parent) {
    setObjectName(QStringLiteral("nameField"));
    setMaxLength(maxNameLength);
    setValidator(new CodePageValidator(this));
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
