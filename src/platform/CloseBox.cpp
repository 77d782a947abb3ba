/*
 * Draws the caption bar's close button from a FrameLook: a background while it is pressed or
 * hovered, then a cross of two strokes. The look and the hover flag are kept in the widget, and a
 * change to either asks for a repaint, so painting only has to read the current state.
 */
#include "platform/CloseBox.h"

#include <QPainter>

#include "platform/ShownText.h"

namespace vantrel::platform {

CloseBox::CloseBox(const FrameLook& look, QWidget* parent) : QAbstractButton(parent), m_look(look) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(shownText("关闭"));
}

void CloseBox::setLook(const FrameLook& look) {
    m_look = look;
    update();
}

void CloseBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isDown()) {
        painter.fillRect(rect(), m_look.closePressed);
    } else if (m_hovered) {
        painter.fillRect(rect(), m_look.closeHover);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow() || isDown() || m_hovered;
    QPen pen(active ? m_look.closeGlyph : m_look.inactiveCloseGlyph, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The centre is taken in floating point: a box 45 wide has it at 22.5, where QRect::center
    // would give 22.
    const QPointF centre = QRectF(rect()).center();
    const qreal half = m_look.closeGlyphSize / 2.0;
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void CloseBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace vantrel::platform
