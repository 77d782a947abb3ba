#pragma once

// The close box of a window's caption bar. Private to the platform.

#include <QAbstractButton>

#include "platform/FrameLook.h"

namespace vantrel::platform {

// The close box in the caption bar.
class CloseBox : public QAbstractButton {
public:
    CloseBox(const FrameLook& look, QWidget* parent);
    void setLook(const FrameLook& look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    FrameLook m_look;
    bool m_hovered = false;
};

}  // namespace vantrel::platform
