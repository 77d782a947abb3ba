#pragma once

// The base of the components that draw their own one-line border. Private to the platform.

#include <QColor>
#include <QWidget>

#include "platform/Form.h"
#include "platform/FrameLook.h"

class QPainter;

namespace vantrel::platform {

// A component that paints all of itself inside an optional one-pixel border in the
// frame's component border colour: the picture box and the drawing panel.
class BorderedWidget : public QWidget {
public:
    // Takes the border colour and repaints.
    void setLook(const FrameLook& look);

protected:
    BorderedWidget(BorderStyle border, const FrameLook& look, QWidget* parent);
    int inset() const { return m_inset; }  // the border's width
    // Draws the border round the widget's edge, when it has one.
    void paintBorder(QPainter& painter) const;

private:
    int m_inset;
    QColor m_border;
};

}  // namespace vantrel::platform
