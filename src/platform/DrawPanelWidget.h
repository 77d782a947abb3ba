#pragma once

// The drawing panel component's widget. Private to the platform.

#include <QImage>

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    picture::Canvas m_canvas;
    QImage m_shown;  // what the screen shows of the surface
};

}  // namespace vantrel::platform
