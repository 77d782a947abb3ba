/*
 * Draws and runs the frame of a top-level window that the system leaves frameless: caption bar,
 * border, close box and system menu round a client area for the components. layOutFrame and
 * paintEvent both read m_look, so a new look needs a new layout as well as a repaint. Key presses
 * reach handleWindowKey through eventFilter or keyPressEvent, before the component's own handling
 * where it is watched. The close box, the menu and the keys all go through close() to closeEvent,
 * where a hold can put the close off. m_moveMode is shared by the key and mouse handlers:
 * startMove or startKeyboardMove sets it and endMove clears it.
 */
#include "platform/WindowWidget.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/BorderedWidget.h"
#include "platform/CaptionGlow.h"
#include "platform/CloseBox.h"
#include "platform/PushButton.h"
#include "platform/QtImage.h"
#include "platform/QtText.h"
#include "platform/ShownText.h"

namespace vantrel::platform {

namespace {

// Keyboard moving through the system menu goes in steps of this many pixels.
constexpr int kKeyboardMoveStep = 8;

// The caption effect's steps, as fractions of full opacity.
constexpr double kSheenStep = 0.07;
constexpr double kFrostStep = 0.06;
constexpr double kTextShadowOpacity = 0.35;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

}  // namespace

// The size, the client area and the close box must be in place before layOutFrame runs at the end,
// since it reads width() and height() and positions both children.
WindowWidget::WindowWidget(const WindowDescription& description, const FrameLook& look)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_caption(fromUtf8(description.caption)),
      m_escapeCloses(description.escapeCloses == Switch::On),
      m_enterMovesFocus(description.enterMovesFocus == Switch::On),
      m_look(look) {
    setWindowTitle(m_caption);
    setFixedSize(description.width, description.height);
    // Closing only hides the window; the object lives on until its owner deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(description.backColor));
    setPalette(palette);

    m_client = new QWidget(this);
    // A plain child widget paints no background of its own unless told to, so the form's back
    // colour is filled in here.
    m_client->setAutoFillBackground(true);
    m_client->setPalette(palette);

    // Without a control box m_closeBox stays null, and the null is the mark read elsewhere: Alt+F4
    // then closes nothing and the caption text gets the box's width.
    if (description.controlBox == Switch::On) {
        m_closeBox = new CloseBox(m_look, this);
        connect(m_closeBox, &QAbstractButton::clicked, this, &QWidget::close);
    }

    // The system menu of a window with a fixed frame and no minimise or maximise box.
    m_systemMenu = new QMenu(this);
    // A Wayland client cannot place its own window, so the keyboard move is not offered
    // there; the caption still drags the window, through the compositor.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        QAction* move = m_systemMenu->addAction(shownText("移动(&M)"));
        connect(move, &QAction::triggered, this, [this] { startKeyboardMove(); });
        m_systemMenu->addSeparator();
    }
    QAction* closeAction = m_systemMenu->addAction(shownText("关闭(&C)"));
    closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    closeAction->setShortcutVisibleInContextMenu(true);
    closeAction->setEnabled(description.controlBox == Switch::On);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    // Qt sends moves with no button down only to a tracking widget; a keyboard move relies on them
    // to let the window follow the pointer.
    setMouseTracking(true);
    layOutFrame();
    // The window filters its own events too, so keys that go straight to it meet the same rules as
    // keys sent to a component.
    watchKeys(this);
}

WindowWidget::~WindowWidget() = default;

void WindowWidget::setFrameLook(const FrameLook& look) {
    m_look = look;
    if (m_closeBox) m_closeBox->setLook(look);
    // The widgets carry no meta-object of their own, so they are told apart by their type.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (auto* bordered = dynamic_cast<BorderedWidget*>(child)) bordered->setLook(look);
        if (auto* button = dynamic_cast<PushButton*>(child)) button->setLook(look);
    }
    m_glowKey.clear();
    layOutFrame();
    update();
}

void WindowWidget::setCaptionEffect(const std::optional<CaptionEffect>& effect) {
    m_effect = effect;
    // The key holds the glow colour as name(), which leaves out its alpha, so without this a
    // change of alpha alone would keep the old image. An empty key matches nothing, as a built one
    // has separators in it.
    m_glowKey.clear();
    update(captionRect());
}

void WindowWidget::setClosedHandler(std::function<void()> closed) {
    m_closed = std::move(closed);
}

void WindowWidget::setIcons(const QIcon& icon) {
    m_icon = icon;
    setWindowIcon(icon);
    update(captionRect());
}

// Caption height includes the top border, so the border is taken off the height only once, at the
// bottom. With a 300 x 200 window, border 3 and caption 26, the client area is 294 x 171 at (3,
// 26); a close box 18 wide sits at (279, 3) and is 23 high.
void WindowWidget::layOutFrame() {
    const int border = m_look.borderWidth;
    m_client->setGeometry(border, m_look.captionHeight, width() - 2 * border,
                          height() - m_look.captionHeight - border);
    if (m_closeBox) {
        m_closeBox->setGeometry(width() - border - m_look.closeBoxWidth, border, m_look.closeBoxWidth,
                                m_look.captionHeight - border);
    }
}

QRect WindowWidget::captionRect() const {
    return QRect(0, 0, width(), m_look.captionHeight);
}

void WindowWidget::watchKeys(QWidget* component) {
    component->installEventFilter(this);
}

// Returning true swallows the press, so the watched component never sees it; events other than key
// presses go on untouched.
bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleWindowKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

// One press can pass through here more than once, first from the filter and then from
// keyPressEvent, or again as an unhandled key climbs to the parent. A path that returns false must
// therefore change nothing.
bool WindowWidget::handleWindowKey(QKeyEvent* event) {
    // Qt marks keypad keys with a modifier of their own; it is masked out so that the exact
    // comparisons below see only keys such as Alt or Shift.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (m_moveMode == MoveMode::Keyboard) {
        QPoint step;
        switch (key) {
            case Qt::Key_Left:
                step = {-kKeyboardMoveStep, 0};
                break;
            case Qt::Key_Right:
                step = {kKeyboardMoveStep, 0};
                break;
            case Qt::Key_Up:
                step = {0, -kKeyboardMoveStep};
                break;
            case Qt::Key_Down:
                step = {0, kKeyboardMoveStep};
                break;
            case Qt::Key_Escape:
                // Escape undoes the move here and never gets as far as closing the window, because
                // this whole branch returns first.
                move(m_moveStartedAt);
                endMove();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                endMove();
                return true;
            default:
                // Other keys are swallowed during a keyboard move, so not even Alt+F4 acts until
                // the move has ended.
                return true;
        }
        move(pos() + step);
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier && m_escapeCloses) {
        close();  // exactly what the close box does
        return true;
    }
    // With m_enterMovesFocus on, Enter falls through and is left to the component that has the
    // focus.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_enterMovesFocus) return true;
    if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
        // Without a close box the keys are still consumed, so no component receives them.
        if (m_closeBox) close();
        return true;
    }
    if (key == Qt::Key_Space && modifiers == Qt::AltModifier) {
        openSystemMenu(mapToGlobal(QPoint(m_look.borderWidth, m_look.captionHeight)));
        return true;
    }
    if (key == Qt::Key_F1) return true;  // no help
    return false;
}

void WindowWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool active = isActiveWindow();
    const int border = m_look.borderWidth;
    const QRect caption = captionRect();

    QLinearGradient gradient = m_look.captionGradient == CaptionGradient::Horizontal
                                   ? QLinearGradient(0, 0, width(), 0)
                                   : QLinearGradient(0, 0, 0, m_look.captionHeight);
    gradient.setColorAt(0, active ? m_look.captionStart : m_look.inactiveCaptionStart);
    gradient.setColorAt(0.5, active ? m_look.captionMiddle : m_look.inactiveCaptionMiddle);
    gradient.setColorAt(1, active ? m_look.captionEnd : m_look.inactiveCaptionEnd);
    painter.fillRect(caption, gradient);
    // Frost lies under the sheen and whitens the whole bar evenly: a level of 5 gives 5 * 0.06 =
    // 0.3 opacity.
    if (m_effect && m_effect->frost > 0)
        painter.fillRect(caption, withAlpha(Qt::white, m_effect->frost * kFrostStep));
    if (m_effect && m_effect->sheen > 0) {
        // Glass: light on the upper half of the bar, fading out before its middle, and a
        // brighter line along the very top.
        const double strength = m_effect->sheen * kSheenStep;
        QLinearGradient sheen(0, 0, 0, m_look.captionHeight);
        sheen.setColorAt(0, withAlpha(m_effect->sheenColour, strength));
        // For a sheen of 5 the strength is 0.35 at the top and 0.0875 here; the stop just below
        // drops to zero, which gives the reflection its hard edge.
        sheen.setColorAt(0.55, withAlpha(m_effect->sheenColour, strength * 0.25));
        sheen.setColorAt(0.56, withAlpha(m_effect->sheenColour, 0));
        sheen.setColorAt(1, withAlpha(m_effect->sheenColour, 0));
        painter.fillRect(caption, sheen);
        painter.fillRect(QRect(0, 0, width(), 1), withAlpha(m_effect->sheenColour, strength * 1.5));
    }

    // The border round the client area, its innermost line in the inner colour.
    const QColor outer = active ? m_look.border : m_look.inactiveBorder;
    const QColor inner = active ? m_look.borderInner : m_look.inactiveBorderInner;
    const int sideHeight = height() - m_look.captionHeight;
    for (int line = 0; line < border; ++line) {
        const QColor colour = (border >= 2 && line == border - 1) ? inner : outer;
        const int top = m_look.captionHeight;
        painter.fillRect(line, top, 1, sideHeight - line, colour);
        painter.fillRect(width() - 1 - line, top, 1, sideHeight - line, colour);
        painter.fillRect(line, height() - 1 - line, width() - 2 * line, 1, colour);
    }

    // The middle is taken between the top border and the end of the bar, not over the full
    // caption: border 3 and caption 26 give 14, so an icon of 16 starts at 6.
    const int captionMiddle = (border + m_look.captionHeight) / 2;
    int textLeft = m_look.iconLeft;
    if (!m_icon.isNull() && m_look.iconSize > 0) {
        const QRect iconRect(m_look.iconLeft, captionMiddle - m_look.iconSize / 2, m_look.iconSize,
                             m_look.iconSize);
        m_icon.paint(&painter, iconRect);
        // QRect::right() is the last column inside the rectangle, hence the extra 1 before the
        // gap.
        textLeft = iconRect.right() + 1 + m_look.textGap;
    }
    const int textRight = width() - border - (m_closeBox ? m_look.closeBoxWidth : 0) - m_look.textGap;
    // In a very narrow window the right limit can fall left of the text's start; the width is then
    // held at 0 instead of going negative.
    const QRect textRect(textLeft, border, std::max(0, textRight - textLeft), m_look.captionHeight - border);
    QFont captionFont = font();
    captionFont.setBold(m_look.captionBold);
    painter.setFont(captionFont);
    const QString shown = painter.fontMetrics().elidedText(m_caption, Qt::ElideRight, textRect.width());
    paintCaptionText(painter, textRect, shown, active);
}

void WindowWidget::paintCaptionText(QPainter& painter, const QRect& textRect, const QString& shown,
                                    bool active) {
    constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The glow belongs to the active window only, while the shadow below is drawn in both states.
    if (m_effect && active && m_effect->glowRadius > 0 && m_effect->glowStrength > 0 && !shown.isEmpty()) {
        const QImage& glow = glowImage(shown, painter.font(), textRect.size());
        painter.save();
        // The glow reaches past the text by its radius on each side, so it is clipped to keep it
        // off the border under the bar.
        painter.setClipRect(captionRect());
        painter.drawImage(textRect.topLeft() - QPoint(m_effect->glowRadius, m_effect->glowRadius), glow);
        painter.restore();
    }
    if (m_effect && m_effect->textShadow > 0) {
        painter.setPen(withAlpha(Qt::black, kTextShadowOpacity));
        painter.drawText(textRect.translated(0, m_effect->textShadow), kTextFlags, shown);
    }
    painter.setPen(active ? m_look.captionText : m_look.inactiveCaptionText);
    painter.drawText(textRect, kTextFlags, shown);
}

// Needs m_effect to be set, which the caller checks. The returned reference is to m_glow and
// changes with the next call that has a different key.
const QImage& WindowWidget::glowImage(const QString& shown, const QFont& font, const QSize& textSize) {
    const CaptionEffect& effect = *m_effect;
    const QString key = shown + u'\n' + font.key() + u'\n' + QString::number(textSize.width()) + u'x' +
                        QString::number(textSize.height()) + u'\n' + QString::number(effect.glowRadius) +
                        u'/' + QString::number(effect.glowStrength) + u'/' + effect.glowColour.name();
    if (key == m_glowKey) return m_glow;

    const int radius = effect.glowRadius;
    // Room for the glow on both sides: text of 200 x 23 with radius 8 makes an image of 216 x 39,
    // which the caller draws 8 pixels up and left of the text.
    const int w = textSize.width() + 2 * radius;
    const int h = textSize.height() + 2 * radius;
    QImage letters(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the letters go in.
    letters.fill(Qt::transparent);
    {
        // The inner scope ends the painter before captionGlow reads the image.
        QPainter p(&letters);
        p.setFont(font);
        p.setPen(Qt::white);
        // Position and flags must match those of paintCaptionText, or the glow would no longer lie
        // behind its letters.
        p.drawText(QRect(QPoint(radius, radius), textSize),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    m_glow = captionGlow(letters, radius, effect.glowStrength, effect.glowColour);
    m_glowKey = key;
    return m_glow;
}

void WindowWidget::setExtendedStyle(std::uint32_t style) {
    const bool wasLayered = m_extendedStyle & kLayeredStyle;
    m_extendedStyle = style;
    // Only the change from layered to not layered acts here; setting the bit merely allows later
    // calls of setLayeredAttributes.
    if (wasLayered && !(style & kLayeredStyle)) {
        // A window that stops being layered loses its layered attributes.
        m_colourKey.reset();
        setWindowOpacity(1.0);
        updateShape();
    }
}

bool WindowWidget::setLayeredAttributes(std::uint32_t key, std::uint8_t alpha, std::uint32_t flags) {
    if (!(m_extendedStyle & kLayeredStyle)) return false;
    // Each call replaces both attributes, so one without kLayeredAlpha makes the window opaque
    // again. An alpha of 128 gives about 0.5.
    m_colourKey = colourKeyOf(key, flags);
    setWindowOpacity((flags & kLayeredAlpha) ? alpha / 255.0 : 1.0);
    updateShape();
    return true;
}

void WindowWidget::updateShape() {
    QRegion shape;
    if (m_colourKey) shape = layeredShape(*this, *m_colourKey);
    // While a colour key is set this runs after each update request, so an unchanged shape returns
    // early and the mask is not set again.
    if (shape == m_shape) return;
    m_shape = shape;
    // An empty region means no mask at all, which is also how dropping the colour key brings back
    // the full window.
    if (shape.isEmpty()) {
        clearMask();
    } else {
        setMask(shape);
    }
}

bool WindowWidget::event(QEvent* event) {
    // The base class does the painting for an update request, so it has to run before the shape is
    // read from the result.
    const bool handled = QWidget::event(event);
    // The window's pixels were just painted: the see-through part follows them.
    if (event->type() == QEvent::UpdateRequest && m_colourKey) updateShape();
    return handled;
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    // Any button, anywhere the grab reports it, ends a keyboard move and leaves the window where
    // it is; the click does nothing else.
    if (m_moveMode == MoveMode::Keyboard) {
        endMove();
        return;
    }
    if (!captionRect().contains(event->position().toPoint())) return QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        startMove(event->globalPosition().toPoint());
    } else if (event->button() == Qt::RightButton) {
        openSystemMenu(event->globalPosition().toPoint());
    }
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (m_moveMode == MoveMode::None) return QWidget::mouseMoveEvent(event);
    // Serves both kinds of move. Pressed at (150, 110) on a window at (100, 100), the offset is
    // (50, 10), so a pointer at (170, 130) puts the window at (120, 120).
    move(event->globalPosition().toPoint() - m_moveOffset);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (m_moveMode == MoveMode::Dragging) {
        endMove();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    if (!handleWindowKey(event)) QWidget::keyPressEvent(event);
}

void WindowWidget::changeEvent(QEvent* event) {
    // paintEvent picks its colours by isActiveWindow(), so the frame must be redrawn when that
    // changes.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

void WindowWidget::releaseCloses() {
    // A release without a matching hold leaves the count at 0, so later holds still count
    // correctly.
    if (m_closeHolds > 0) --m_closeHolds;
    if (m_closeHolds == 0 && m_closeAsked) close();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    if (m_closeHolds > 0) {
        m_closeAsked = true;
        event->ignore();
        return;
    }
    event->accept();
    // A close can come during a keyboard move; ending it first gives back the mouse and keyboard,
    // which a hidden window must not keep.
    endMove();
    hide();
    // Called last, when the window is hidden and its grabs are released; nothing here touches the
    // window after the handler.
    if (m_closed) m_closed();
}

void WindowWidget::openSystemMenu(const QPoint& globalPosition) {
    m_systemMenu->popup(globalPosition);
}

void WindowWidget::startMove(const QPoint& globalPosition) {
    // The window system moves the window when it can; otherwise the window follows the
    // pointer itself until the button is let go.
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
    // Reached only when the system did not take the move. When it did, m_moveMode stays None and
    // the mouse handlers pass their events to the base class.
    m_moveMode = MoveMode::Dragging;
    m_moveOffset = globalPosition - pos();
}

void WindowWidget::startKeyboardMove() {
    m_moveMode = MoveMode::Keyboard;
    m_moveStartedAt = pos();
    const QPoint handle(width() / 2, m_look.captionHeight / 2);
    // The pointer is put on the middle of the caption, (150, 13) for width 300 and caption 26, and
    // the same point is the offset, so the first mouse move does not make the window jump. The
    // offset is set before the pointer is moved.
    m_moveOffset = handle;
    QCursor::setPos(mapToGlobal(handle));
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

// May be called with no move under way, as closeEvent does; the grabs are released only for a
// keyboard move, the one kind that takes them.
void WindowWidget::endMove() {
    if (m_moveMode == MoveMode::Keyboard) {
        releaseMouse();
        releaseKeyboard();
    }
    m_moveMode = MoveMode::None;
}

}  // namespace vantrel::platform
