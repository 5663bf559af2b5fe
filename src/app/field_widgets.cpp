/*
 * Records the window's direct child widgets, bar the field, once with geometry and font; each
 * place() scales from those records, so rounding never builds up.
 */
#include "field_widgets.h"

#include "playfield.h"

#include <QWidget>

namespace vintor {

FieldWidgets::FieldWidgets(const QWidget& window, const QWidget& field) {
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != &field) {
            widgets.push_back({child, child->geometry(), child->font()});
        }
    }
}

void FieldWidgets::place(const FieldScaling& scaling) const {
    const double scale = static_cast<double>(scaling.shown().width()) / Playfield::surfaceWidth;
    for (const FieldWidget& placed : widgets) {
        placed.widget->setGeometry(scaling.toArea(placed.area));
        QFont font = placed.font;
        // A font sized in points has pixelSize() -1 and scales by points instead; at scale 2, 12
        // becomes 24.
        if (font.pixelSize() > 0) {
            font.setPixelSize(qRound(font.pixelSize() * scale));
        } else {
            font.setPointSizeF(font.pointSizeF() * scale);
        }
        placed.widget->setFont(font);
    }
}

} // namespace vintor
