#pragma once

// The picture box component's widget. Private to the platform.

#include <QImage>
#include <QMovie>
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

    // Plays the animation file at `path` over the picture, in `place` (client pixels), looping
    // as the file says, in place of one played before; false, and nothing played, when the file
    // is no animation Qt can read.
    bool playAnimation(const QString& path, const QRect& place);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The part inside the border.
    QRect clientRect() const;

    ComponentDescription m_description;
    QImage m_picture;           // already scaled for display mode 1
    QMovie* m_movie = nullptr;  // the animation shown over it, or none
    QRect m_moviePlace;
};

}  // namespace vantrel::platform
