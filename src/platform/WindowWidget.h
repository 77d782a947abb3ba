#pragma once

// The Qt widgets behind the components. Private to the platform: the program reaches them
// only through the references of Components.h.

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QPushButton>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "picture/Canvas.h"
#include "platform/Form.h"
#include "platform/FrameLook.h"

class QMenu;
class QPainter;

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

    // The caption effect of the skin component; none by default.
    const std::optional<CaptionEffect>& captionEffect() const { return m_effect; }
    void setCaptionEffect(const std::optional<CaptionEffect>& effect);

    // The window's extended style bits as the system's window functions see them (0 at
    // first). The layered bit (kLayeredStyle) lets the layered attributes apply; taking it
    // away drops them.
    std::uint32_t extendedStyle() const { return m_extendedStyle; }
    void setExtendedStyle(std::uint32_t style);
    // Layered attributes: with kLayeredColourKey the pixels of `key` (0x00BBGGRR; a key
    // with a non-zero top byte matches no pixel) are left out of the window's shape, kept
    // up to date as the window repaints; with kLayeredAlpha the whole window shows at
    // alpha / 255. False, and nothing changes, while the window lacks the layered bit.
    bool setLayeredAttributes(std::uint32_t key, std::uint8_t alpha, std::uint32_t flags);

protected:
    bool event(QEvent* event) override;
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
    void paintCaptionText(QPainter& painter, const QRect& textRect, const QString& shown, bool active);
    const QImage& glowImage(const QString& shown, const QFont& font, const QSize& textSize);
    void updateShape();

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
    std::optional<CaptionEffect> m_effect;
    QImage m_glow;  // the caption text's glow, made once per text, font and effect
    QString m_glowKey;
    std::uint32_t m_extendedStyle = 0;
    std::optional<QRgb> m_colourKey;  // the colour left out of the shape
    QRegion m_shape;                  // what the shape was last set to
};

// The extended style bit of a layered window, and the flags of its attributes.
inline constexpr std::uint32_t kLayeredStyle = 0x80000;
inline constexpr std::uint32_t kLayeredColourKey = 1;
inline constexpr std::uint32_t kLayeredAlpha = 2;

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
