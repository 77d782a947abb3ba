/*
 * Holds a border's fixed width and changeable colour for subclasses, which paint everything inside
 * it.
 */
#include "platform/BorderedWidget.h"

#include <QPainter>

namespace vantrel::platform {

BorderedWidget::BorderedWidget(BorderStyle border, const FrameLook& look, QWidget* parent)
    : QWidget(parent), m_inset(border == BorderStyle::Single ? 1 : 0), m_border(look.componentBorder) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BorderedWidget::setLook(const FrameLook& look) {
    m_border = look.componentBorder;
    update();
}

void BorderedWidget::paintBorder(QPainter& painter) const {
    if (m_inset == 0) return;
    painter.setPen(m_border);
    // Half-pixel offsets centre the pen on the edge pixels: width 10 spans 0.5 to 9.5.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

}  // namespace vantrel::platform
