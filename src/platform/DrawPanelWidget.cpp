/*
 * Keeps a drawing surface and a converted screen image side by side and paints from the image.
 * Changes travel one way: a caller draws on the canvas and then calls surfaceChanged, which takes
 * the changed rectangle, brings that part of the image up to date and schedules its repaint. The
 * busy veil and the border are laid over the image at painting time. Mouse and wheel input becomes
 * drag steps and wheel steps for two optional handlers.
 */
#include "platform/DrawPanelWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "platform/QtImage.h"

namespace vantrel::platform {

namespace {

// The busy panel: a light veil, and a mark of three quarters of a circle turning round the
// middle a twelfth of a turn at every step.
constexpr QColor kBusyVeil(255, 255, 255, 150);
constexpr QColor kBusyMark(80, 80, 80);
constexpr int kBusyMarkSize = 28;
constexpr int kBusyMarkWidth = 4;
constexpr int kBusyStepMilliseconds = 80;
constexpr int kBusySteps = 12;
constexpr int kArcUnitsPerTurn = 360 * 16;  // QPainter::drawArc's sixteenths of a degree

}  // namespace

DrawPanelWidget::DrawPanelWidget(const ComponentDescription& description, const FrameLook& look,
                                 QWidget* parent)
    : BorderedWidget(description.border, look, parent),
      m_canvas(std::max(0, description.width - 2 * inset()), std::max(0, description.height - 2 * inset())) {
    m_canvas.setBackColor(description.backColor);
    if (const auto mode = picture::backgroundModeFromNumber(description.backgroundMode))
        m_canvas.setBackgroundMode(*mode);
    m_canvas.erase();  // the surface was painted before it knew its back colour
    // Takes the area recorded so far, because the next line converts the whole surface; otherwise
    // the first surfaceChanged would copy it again.
    m_canvas.takeChangedArea();
    m_shown = toQImage(m_canvas.surface());
    m_busyTurn.setInterval(kBusyStepMilliseconds);
    QObject::connect(&m_busyTurn, &QTimer::timeout, this, [this] {
        m_busyStep = (m_busyStep + 1) % kBusySteps;
        update();
    });
}

void DrawPanelWidget::surfaceChanged() {
    const std::optional<picture::Rect> changed = m_canvas.takeChangedArea();
    if (!changed || changed->empty()) return;
    // A partial copy needs an image of the canvas's size, so a size change converts the whole
    // surface.
    if (m_shown.size() != QSize(m_canvas.width(), m_canvas.height())) {
        m_shown = toQImage(m_canvas.surface());
    } else {
        copyIntoQImage(m_canvas.surface(), *changed, m_shown);
    }
    // The changed area counts from the canvas's corner, which lies inset() pixels inside the
    // widget.
    update(QRect(changed->left + inset(), changed->top + inset(), changed->width, changed->height));
}

void DrawPanelWidget::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy) {
        m_busyTurn.start();
    } else {
        m_busyTurn.stop();
    }
    update();
}

void DrawPanelWidget::setPointerHandlers(std::function<void(int, int)> dragged,
                                         std::function<void(int)> wheeled) {
    m_dragged = std::move(dragged);
    m_wheeled = std::move(wheeled);
}

void DrawPanelWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_dragged) return BorderedWidget::mousePressEvent(event);
    m_dragFrom = event->position().toPoint();
}

void DrawPanelWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragFrom || !m_dragged) return BorderedWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    const QPoint step = at - *m_dragFrom;
    // Moved on before the handler runs, so each call gets only the way since the last one and the
    // steps add up to the whole drag.
    m_dragFrom = at;
    if (!step.isNull()) m_dragged(step.x(), step.y());
}

void DrawPanelWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_dragFrom.reset();
    BorderedWidget::mouseReleaseEvent(event);
}

void DrawPanelWidget::wheelEvent(QWheelEvent* event) {
    if (!m_wheeled) return BorderedWidget::wheelEvent(event);
    // One step of a usual wheel is 120 eighths of a degree; finer wheels add up to it.
    constexpr int kStep = 120;
    m_wheelRest += event->angleDelta().y();
    // Division truncates towards zero: a rest of 100 plus a turn of 50 gives one step and leaves
    // 30, while a turn of -50 alone gives none and stays at -50.
    const int steps = m_wheelRest / kStep;
    m_wheelRest -= steps * kStep;
    if (steps != 0) m_wheeled(steps);
    event->accept();
}

void DrawPanelWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (!m_shown.isNull()) painter.drawImage(inset(), inset(), m_shown);
    if (m_busy) {
        const QRect client(inset(), inset(), m_canvas.width(), m_canvas.height());
        painter.fillRect(client, kBusyVeil);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kBusyMark, kBusyMarkWidth, Qt::SolidLine, Qt::RoundCap));
        QRect mark(0, 0, kBusyMarkSize, kBusyMarkSize);
        mark.moveCenter(client.center());
        // Qt counts angles counter-clockwise, so the negative start turns the mark clockwise: step
        // 1 starts at -480 sixteenths, which is -30 degrees, and the span of 4320 is 270 degrees.
        painter.drawArc(mark, -m_busyStep * kArcUnitsPerTurn / kBusySteps, kArcUnitsPerTurn * 3 / 4);
    }
    paintBorder(painter);
}

}  // namespace vantrel::platform
