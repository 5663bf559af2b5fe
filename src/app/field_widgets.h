#pragma once

#include "field_scaling.h"

#include <QFont>
#include <QRect>
#include <vector>

class QWidget;

namespace vintor {

/// The widgets over the field, such as the score board's, kept at the field's scale.
class FieldWidgets {
public:
    /// Takes every widget of `window` but `field`, at its place and font now, which are the
    /// field's own size.
    FieldWidgets(const QWidget& window, const QWidget& field);

    /// The widgets go where the field shows their place, at its scale.
    void place(const FieldScaling& scaling) const;

private:
    /// A widget over the field, with its place and font at the field's own size.
    struct FieldWidget {
        QWidget* widget;
        QRect area;
        QFont font;
    };
    std::vector<FieldWidget> widgets;
};

} // namespace vintor
