#pragma once

// The window widget: the frame the platform draws itself round a window's client area, its
// keys and moves, and its layered attributes. Private to the platform: the program reaches
// it only through the references of Components.h.

#include <QIcon>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Form.h"
#include "platform/FrameLook.h"
#include "platform/LayeredShape.h"

class QMenu;
class QPainter;

namespace vantrel::platform {

class CloseBox;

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
    // What runs once the window has been closed and hidden (the registry lets it go).
    void setClosedHandler(std::function<void()> closed);
    // While holds are taken, a close (close box, Esc, Alt+F4, the window menu, the window
    // manager) leaves the window as it is and is only noted; releasing the last hold closes
    // the window when a close was asked meanwhile. Holds nest.
    void holdCloses() { ++m_closeHolds; }
    void releaseCloses();
    bool closeAsked() const { return m_closeAsked; }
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

    std::function<void()> m_closed;
    int m_closeHolds = 0;
    bool m_closeAsked = false;  // a close came while a hold was taken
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

}  // namespace vantrel::platform
