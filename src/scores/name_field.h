#pragma once

#include "protocol/score_protocol.h"

#include <QLineEdit>

namespace vintor {

/// The player's name for the high-score table: at most 36 characters of the Windows-1251 code
/// page. Typed characters that would break the table's query or its Latin look (spaces, URL
/// delimiters, Russian letters) are refused; pasted text is only cut to the code page and length.
class NameField : public QLineEdit {
    Q_OBJECT
public:
    static constexpr int maxNameLength = score_protocol::longestName;
    /// What the field says until the player first steps into it.
    static QString prompt();

    explicit NameField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Entering from another control empties the field, so the prompt never has to be erased.
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace vintor
