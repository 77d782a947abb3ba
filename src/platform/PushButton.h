#pragma once

// The button component's widget. Private to the platform.

#include <QPushButton>
#include <optional>

#include "platform/FrameLook.h"

namespace vantrel::platform {

// A push button: the widget style's own until a skin gives buttons a face.
class PushButton : public QPushButton {
public:
    PushButton(const QString& caption, const FrameLook& look, QWidget* parent);
    void setLook(const FrameLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<ButtonLook> m_look;
};

}  // namespace vantrel::platform
