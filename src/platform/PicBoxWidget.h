#pragma once

// The picture box component's widget. Private to the platform.

#include <QImage>
#include <optional>

#include "picture/Image.h"
#include "platform/BorderedWidget.h"
#include "platform/Form.h"

namespace vantrel::platform {

// A picture box: its back colour, then its picture by display mode, inside its border.
class PicBoxWidget : public BorderedWidget {
public:
    PicBoxWidget(const ComponentDescription& description, std::optional<picture::Image> picture,
                 const FrameLook& look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The part inside the border.
    QRect clientRect() const;

    ComponentDescription m_description;
    QImage m_picture;  // already scaled for display mode 1
};

}  // namespace vantrel::platform
