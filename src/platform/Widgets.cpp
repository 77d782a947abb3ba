/*
 * Draws the windows' own frame and the boxes and panels inside it, and turns key and mouse events
 * into moving, closing and menus. A window lays out its client area and close box from its
 * FrameLook, and a new look lays them out again. Key presses of watched components pass through
 * the window's event filter first. Moving is a small state machine: startMove or startKeyboardMove
 * enters a mode, the mouse and key handlers act on it, endMove leaves it. The picture box prepares
 * its image once, while the drawing panel paints from a copy that surfaceChanged must keep up to
 * date.
 */
#include "platform/Widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "picture/Scale.h"
#include "platform/PlatformState.h"
#include "platform/QtImage.h"

namespace vantrel::platform {

namespace {

QColor toQColor(picture::ColourValue value) {
    const picture::Rgb rgb = picture::paintedColour(value);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Keyboard moving through the system menu goes in steps of this many pixels.
constexpr int kKeyboardMoveStep = 8;

}  // namespace

// ---- CloseBox ----

CloseBox::CloseBox(const FrameLook& look, QWidget* parent) : QAbstractButton(parent), m_look(look) {
    // Without a focus policy, a click on the box leaves the keyboard focus with the component that
    // had it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("关闭"));
}

void CloseBox::setLook(const FrameLook& look) {
    m_look = look;
    update();
}

void CloseBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Pressed wins over hovered; in neither state nothing is filled, so the caption gradient
    // painted by the window shows behind the cross.
    if (isDown()) {
        painter.fillRect(rect(), m_look.closePressed);
    } else if (m_hovered) {
        painter.fillRect(rect(), m_look.closeHover);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_look.closeGlyph, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The centre is taken in floating point, because QRect::center() rounds to whole pixels: a box
    // 45 wide has its centre at 22.5. With a glyph size of 10 each stroke runs 5 to either side of
    // it.
    const QPointF centre = QRectF(rect()).center();
    const qreal half = m_look.closeGlyphSize / 2.0;
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void CloseBox::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CloseBox::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- WindowWidget ----

WindowWidget::WindowWidget(const WindowDescription& description, const FrameLook& look)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_caption(QString::fromStdString(description.caption)),
      m_escapeCloses(description.escapeCloses == Switch::On),
      m_enterMovesFocus(description.enterMovesFocus == Switch::On),
      m_look(look) {
    setWindowTitle(m_caption);
    // The size has to be set before layOutFrame, which works out the client area from width() and
    // height().
    setFixedSize(description.width, description.height);
    // Closing only hides the window; the object lives on and closeEvent can still pass it to
    // windowClosed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(description.backColor));
    setPalette(palette);

    m_client = new QWidget(this);
    // The client area fills itself with the back colour, since the window's own paintEvent paints
    // nothing but the caption and the borders.
    m_client->setAutoFillBackground(true);
    m_client->setPalette(palette);

    // Without a control box m_closeBox stays null; painting, layout and Alt+F4 all test for that.
    if (description.controlBox == Switch::On) {
        m_closeBox = new CloseBox(m_look, this);
        connect(m_closeBox, &QAbstractButton::clicked, this, &QWidget::close);
    }

    // The system menu of a window with a fixed frame and no minimise or maximise box.
    m_systemMenu = new QMenu(this);
    QAction* move = m_systemMenu->addAction(QStringLiteral("移动(&M)"));
    connect(move, &QAction::triggered, this, [this] { startKeyboardMove(); });
    m_systemMenu->addSeparator();
    QAction* closeAction = m_systemMenu->addAction(QStringLiteral("关闭(&C)"));
    closeAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    closeAction->setShortcutVisibleInContextMenu(true);
    // Greyed without a control box, in step with Alt+F4, which then closes nothing either.
    closeAction->setEnabled(description.controlBox == Switch::On);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    // Move events must arrive with no button held as well, or the window could not follow the
    // pointer during a keyboard move.
    setMouseTracking(true);
    layOutFrame();
    // The window filters its own key presses too, so they take the same path as those of its
    // components.
    watchKeys(this);
}

WindowWidget::~WindowWidget() = default;

// The close box keeps its own copy of the look and has to be given the new one; the layout is
// redone because the metrics may differ as well as the colours.
void WindowWidget::setFrameLook(const FrameLook& look) {
    m_look = look;
    if (m_closeBox) m_closeBox->setLook(look);
    layOutFrame();
    update();
}

void WindowWidget::setIcons(const QIcon& icon) {
    m_icon = icon;
    setWindowIcon(icon);
    update(captionRect());
}

// The caption height already includes the top border, so the border is taken off the height only
// once. A window of 400 by 300 with border 3 and caption 26 gets a client area at (3, 26) of 394
// by 271.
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

bool WindowWidget::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key here, before the watched component sees it; other events and
    // unhandled keys go on as usual.
    if (event->type() == QEvent::KeyPress && handleWindowKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key is used up. The keyboard move is asked first and takes every key, so
// that nothing typed during a move reaches a component or closes the window.
bool WindowWidget::handleWindowKey(QKeyEvent* event) {
    // Keys of the numeric keypad carry this extra modifier; left in, it would make the exact
    // comparisons below fail.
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
                // Escape puts the window back where the move began, while Enter leaves it where it
                // is now.
                move(m_moveStartedAt);
                endMove();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                endMove();
                return true;
            default:
                return true;
        }
        // One press of Right takes a window at (100, 60) to (108, 60).
        move(pos() + step);
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier && m_escapeCloses) {
        close();  // exactly what the close box does
        return true;
    }
    // Swallowed with any modifiers, so no component receives Enter; with m_enterMovesFocus set the
    // key passes on to the component.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_enterMovesFocus) return true;
    if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
        // The key is used up even when there is no close box and nothing closes.
        if (m_closeBox) close();
        return true;
    }
    if (key == Qt::Key_Space && modifiers == Qt::AltModifier) {
        // The menu opens at the top left corner of the client area, just under the caption.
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
    const QColor frame = active ? m_look.border : m_look.inactiveBorder;

    QLinearGradient caption(0, 0, 0, m_look.captionHeight);
    caption.setColorAt(0, active ? m_look.captionTop : m_look.inactiveCaptionTop);
    caption.setColorAt(1, active ? m_look.captionBottom : m_look.inactiveCaptionBottom);
    // The caption covers the full width including its corners; the side borders start below it and
    // the bottom border runs across both.
    painter.fillRect(captionRect(), caption);
    painter.fillRect(0, m_look.captionHeight, border, height() - m_look.captionHeight, frame);
    painter.fillRect(width() - border, m_look.captionHeight, border, height() - m_look.captionHeight, frame);
    painter.fillRect(0, height() - border, width(), border, frame);

    // The middle is that of the caption below the top border: with border 4 and caption 30 it is
    // 17, and an icon of 16 starts at 9.
    const int captionMiddle = (border + m_look.captionHeight) / 2;
    int textLeft = m_look.iconLeft;
    if (!m_icon.isNull()) {
        const QRect iconRect(m_look.iconLeft, captionMiddle - m_look.iconSize / 2, m_look.iconSize,
                             m_look.iconSize);
        m_icon.paint(&painter, iconRect);
        // QRect::right() is the last column inside the rectangle, so 1 is added: an icon of 16 at
        // 6 ends in column 21, and the text starts at 22 plus the gap.
        textLeft = iconRect.right() + 1 + m_look.textGap;
    }
    const int textRight = width() - border - (m_closeBox ? m_look.closeBoxWidth : 0) - m_look.textGap;
    // In a very narrow window the text space could come out negative, so it is held at 0.
    const QRect textRect(textLeft, border, std::max(0, textRight - textLeft), m_look.captionHeight - border);
    painter.setPen(active ? m_look.captionText : m_look.inactiveCaptionText);
    painter.setFont(font());
    const QString shown = painter.fontMetrics().elidedText(m_caption, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    // Any mouse button ends a keyboard move where the window stands, and the click does nothing
    // else.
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
    // Serves both modes, as each sets m_moveOffset when it starts. A window at (100, 50) gripped
    // at (130, 60) has the offset (30, 10); with the pointer at (200, 90) it moves to (170, 80).
    move(event->globalPosition().toPoint() - m_moveOffset);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go ends a drag only; a keyboard move goes on until a key or a press ends it.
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
    // The frame colours depend on isActiveWindow(), which is read only while painting, so a change
    // of activation needs a repaint.
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    event->accept();
    // A window closed in the middle of a keyboard move must give back the mouse and keyboard it
    // grabbed. windowClosed comes last, when the window is hidden and out of any move.
    endMove();
    hide();
    windowClosed(this);
}

void WindowWidget::openSystemMenu(const QPoint& globalPosition) {
    m_systemMenu->popup(globalPosition);
}

void WindowWidget::startMove(const QPoint& globalPosition) {
    // The window system moves the window when it can; otherwise the window follows the
    // pointer itself until the button is let go.
    if (QWindow* window = windowHandle(); window && window->startSystemMove()) return;
    // Reached only when the system did not take over the move; otherwise the mode stays None and
    // mouseMoveEvent leaves the window alone.
    m_moveMode = MoveMode::Dragging;
    m_moveOffset = globalPosition - pos();
}

void WindowWidget::startKeyboardMove() {
    m_moveMode = MoveMode::Keyboard;
    m_moveStartedAt = pos();
    // The pointer is put on the middle of the caption and that same point becomes the offset, so
    // the first mouse movement carries the window on from its place without a jump.
    const QPoint handle(width() / 2, m_look.captionHeight / 2);
    m_moveOffset = handle;
    QCursor::setPos(mapToGlobal(handle));
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

void WindowWidget::endMove() {
    // Only the keyboard move grabs the mouse and keyboard, so only it releases them; with no move
    // under way the call changes nothing.
    if (m_moveMode == MoveMode::Keyboard) {
        releaseMouse();
        releaseKeyboard();
    }
    m_moveMode = MoveMode::None;
}

// ---- PicBoxWidget ----

PicBoxWidget::PicBoxWidget(const ComponentDescription& description, std::optional<picture::Image> picture,
                           const FrameLook& look, QWidget* parent)
    : QWidget(parent), m_description(description), m_border(look.componentBorder) {
    setFocusPolicy(Qt::NoFocus);
    // Qt does not clear the background before painting, so paintEvent has to cover the client area
    // and the border itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (picture && !picture->empty()) {
        const QRect client = clientRect();
        // A failed scaling leaves m_picture null, and the box then shows its back colour alone.
        if (description.displayMode == 1 && client.width() > 0 && client.height() > 0) {
            // Stretched once, with the panel's halftone scaler: the form never resizes the box.
            if (auto scaled = picture::scaleImage(*picture, client.width(), client.height(),
                                                  picture::ScaleFilter::Halftone))
                m_picture = toQImage(*scaled);
        } else {
            m_picture = toQImage(*picture);
        }
    }
}

QRect PicBoxWidget::clientRect() const {
    const int inset = m_description.border == BorderStyle::Single ? 1 : 0;
    // A box of 100 by 80 with a border has a client area of 98 by 78 at (1, 1); one too small for
    // its border gets size 0, not a negative one.
    return QRect(inset, inset, std::max(0, m_description.width - 2 * inset),
                 std::max(0, m_description.height - 2 * inset));
}

void PicBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = clientRect();
    painter.fillRect(client, toQColor(m_description.backColor));
    if (!m_picture.isNull()) {
        painter.setClipRect(client);
        QPoint at = client.topLeft();
        if (m_description.displayMode == 2) {
            // A picture larger than the client area gets a negative offset and is cut evenly on
            // both sides by the clip: 120 wide in 98 starts at -11.
            at +=
                QPoint((client.width() - m_picture.width()) / 2, (client.height() - m_picture.height()) / 2);
        }
        painter.drawImage(at, m_picture);
        // The border lies outside the client area, so the clip must be lifted before it is drawn.
        painter.setClipping(false);
    }
    if (m_description.border == BorderStyle::Single) {
        painter.setPen(m_border);
        // The half pixel puts the one-pixel line on the middle of the outermost pixels.
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
}

// ---- DrawPanelWidget ----

DrawPanelWidget::DrawPanelWidget(const ComponentDescription& description, const FrameLook& look,
                                 QWidget* parent)
    : QWidget(parent),
      m_inset(description.border == BorderStyle::Single ? 1 : 0),
      m_border(look.componentBorder),
      m_canvas(std::max(0, description.width - 2 * m_inset), std::max(0, description.height - 2 * m_inset)) {
    // The canvas is sized from m_inset in the initialiser list, so m_inset must stay declared
    // before m_canvas in the class.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas.setBackColor(description.backColor);
    if (const auto mode = picture::backgroundModeFromNumber(description.backgroundMode))
        m_canvas.setBackgroundMode(*mode);
    m_canvas.erase();  // the surface was painted before it knew its back colour
    // The result is dropped on purpose: the next line copies the whole surface anyway.
    m_canvas.takeChangedArea();
    m_shown = toQImage(m_canvas.surface());
}

QRect DrawPanelWidget::clientRect() const {
    return QRect(m_inset, m_inset, m_canvas.width(), m_canvas.height());
}

void DrawPanelWidget::surfaceChanged() {
    const std::optional<picture::Rect> changed = m_canvas.takeChangedArea();
    if (!changed || changed->empty()) return;
    // A partial copy needs an image of the canvas's size; when the sizes differ the whole surface
    // is converted anew.
    if (m_shown.size() != QSize(m_canvas.width(), m_canvas.height())) {
        m_shown = toQImage(m_canvas.surface());
    } else {
        copyIntoQImage(m_canvas.surface(), *changed, m_shown);
    }
    // Canvas coordinates start inside the border: a change at (10, 5) with an inset of 1 is
    // repainted at (11, 6).
    update(QRect(changed->left + m_inset, changed->top + m_inset, changed->width, changed->height));
}

void DrawPanelWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    // Paints the copy, not the canvas, so a drawing operation without a following surfaceChanged
    // does not show.
    if (!m_shown.isNull()) painter.drawImage(m_inset, m_inset, m_shown);
    if (m_inset > 0) {
        painter.setPen(m_border);
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
}

}  // namespace vantrel::platform
