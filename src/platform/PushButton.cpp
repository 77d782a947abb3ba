/*
 * Paints a push button with the face its look supplies, or hands the painting to QPushButton when
 * the look has none. The constructor and setLook both copy the optional button part of a FrameLook
 * into m_look. paintEvent reads that copy afresh at each repaint, together with the widget's
 * enabled, pressed, hover and focus state.
 */
#include "platform/PushButton.h"

#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace vantrel::platform {

PushButton::PushButton(const QString& caption, const FrameLook& look, QWidget* parent)
    : QPushButton(caption, parent), m_look(look.buttons) {
    // Hover changes the skinned face, so the button repaints when the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

void PushButton::setLook(const FrameLook& look) {
    m_look = look.buttons;
    update();
}

void PushButton::paintEvent(QPaintEvent* event) {
    if (!m_look) return QPushButton::paintEvent(event);
    const ButtonLook& look = *m_look;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The one-wide border is stroked centred on its path, so the half-unit inset keeps it inside
    // the widget: at width 80 the path runs from 0.5 to 79.5 and the stroke from 0 to 80.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = look.cornerRadius;
    const bool enabled = isEnabled();
    const bool hovered = enabled && underMouse();

    QBrush fill;
    QColor border = look.border;
    QColor text = look.text;
    // Disabled takes precedence over pressed, and pressed over hover.
    if (!enabled) {
        fill = look.disabledFace;
        text = look.disabledText;
    } else if (isDown()) {
        fill = look.pressedFace;
        border = look.hoverBorder;
    } else {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, hovered ? look.hoverFaceTop : look.faceTop);
        gradient.setColorAt(1, hovered ? look.hoverFaceBottom : look.faceBottom);
        fill = gradient;
        if (hovered) border = look.hoverBorder;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);
    if (hasFocus()) {
        // The keyboard focus: a ring just inside the border.
        painter.setPen(QPen(look.focusRing, 1.2));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 2 as the rectangle to keep the corners parallel; a corner
        // radius of 1 gives 0, not -1.
        painter.drawRoundedRect(face.adjusted(2, 2, -2, -2), std::max<qreal>(0, radius - 2),
                                std::max<qreal>(0, radius - 2));
    }
    painter.setPen(text);
    painter.setFont(font());
    const QRect label = rect().translated(0, isDown() ? 1 : 0);
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
}

}  // namespace vantrel::platform
