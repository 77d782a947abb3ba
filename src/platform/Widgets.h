#pragma once

// The Qt widgets behind the components. Private to the platform: the program reaches them
// only through the references of Components.h.

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <optional>

#include "picture/Canvas.h"
#include "platform/Form.h"
#include "platform/FrameLook.h"

class QMenu;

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

// A top-level window, frameless for the system: it draws its own caption bar and border
// from a FrameLook and holds the client area in which the components live.
class WindowWidget : public QWidget {
public:
    explicit WindowWidget(const WindowDescription& description, const FrameLook& look = {});
    ~WindowWidget() override;

    QWidget* clientArea() const { return m_client; }
    const FrameLook& frameLook() const { return m_look; }
    // Replaces the frame's colours and metrics; the outer size stays, the client area follows.
    void setFrameLook(const FrameLook& look);
    void setIcons(const QIcon& icon);
    // Watches a component for the keys the window handles before its components do.
    void watchKeys(QWidget* component);
    // The menu a right click on the caption opens (Move, Close).
    QMenu* systemMenu() const { return m_systemMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class MoveMode { None, Dragging, Keyboard };

    bool handleWindowKey(QKeyEvent* event);
    QRect captionRect() const;
    void layOutFrame();
    void openSystemMenu(const QPoint& globalPosition);
    void startMove(const QPoint& globalPosition);
    void startKeyboardMove();
    void endMove();

    QString m_caption;
    bool m_escapeCloses = true;
    bool m_enterMovesFocus = false;
    FrameLook m_look;
    QIcon m_icon;
    QWidget* m_client = nullptr;
    CloseBox* m_closeBox = nullptr;
    QMenu* m_systemMenu = nullptr;
    MoveMode m_moveMode = MoveMode::None;
    QPoint m_moveOffset;     // from the window's position to the pointer
    QPoint m_moveStartedAt;  // the window's position when a keyboard move began
};

// A picture box: its back colour, then its picture by display mode, inside an optional
// one-pixel border.
class PicBoxWidget : public QWidget {
public:
    PicBoxWidget(const ComponentDescription& description, std::optional<picture::Image> picture,
                 const FrameLook& look, QWidget* parent);
    // The part inside the border.
    QRect clientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ComponentDescription m_description;
    QImage m_picture;  // already scaled for display mode 1
    QColor m_border;
};

// A drawing panel: shows its persistent surface and repaints what changed.
class DrawPanelWidget : public QWidget {
public:
    DrawPanelWidget(const ComponentDescription& description, const FrameLook& look, QWidget* parent);

    picture::Canvas& canvas() { return m_canvas; }
    // To be called after every operation on the canvas: copies the changed part to the
    // screen image and schedules its repaint.
    void surfaceChanged();
    QRect clientRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_inset = 0;  // the border's width
    QColor m_border;
    picture::Canvas m_canvas;
    QImage m_shown;  // what the screen shows of the surface
};

}  // namespace vantrel::platform
