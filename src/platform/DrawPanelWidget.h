#pragma once

// The drawing panel component's widget. Private to the platform.

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <optional>

#include "picture/Canvas.h"
#include "platform/BorderedWidget.h"
#include "platform/Form.h"

namespace vantrel::platform {

// A drawing panel: shows its persistent surface and repaints what changed.
class DrawPanelWidget : public BorderedWidget {
public:
    DrawPanelWidget(const ComponentDescription& description, const FrameLook& look, QWidget* parent);

    picture::Canvas& canvas() { return m_canvas; }
    // To be called after every operation on the canvas: copies the changed part to the
    // screen image and schedules its repaint.
    void surfaceChanged();

    // Whether the panel shows that the program is busy: a veil over what it holds, with a
    // turning mark, drawn over the surface and never into it.
    void setBusy(bool busy);
    bool busy() const { return m_busy; }

    // What a drag with the left button (by pixels since the last call) and the wheel (in
    // steps, positive away from the user) on the panel do; nothing when unset.
    void setPointerHandlers(std::function<void(int dx, int dy)> dragged,
                            std::function<void(int steps)> wheeled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::function<void(int, int)> m_dragged;
    std::function<void(int)> m_wheeled;
    std::optional<QPoint> m_dragFrom;  // where the left button went down or last moved
    int m_wheelRest = 0;               // eighths of a degree not yet a whole step
    picture::Canvas m_canvas;
    QImage m_shown;  // what the screen shows of the surface
    bool m_busy = false;
    int m_busyStep = 0;  // where the turning mark is
    QTimer m_busyTurn;
};

}  // namespace vantrel::platform
