#include "platform/WindowWidget.h"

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
#include <algorithm>
#include <vector>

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

// The caption effect's steps, as fractions of full opacity.
constexpr double kSheenStep = 0.07;
constexpr double kFrostStep = 0.06;
constexpr double kGlowStep = 0.10;
// Blurred strokes of thin letters keep little of their coverage; this brings a glow of full
// strength back to a clearly visible halo.
constexpr int kGlowGain = 3;
constexpr double kTextShadowOpacity = 0.35;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// One pass of a box blur of `radius` over a plane of w x h values, along rows (step 1) or
// columns (step w).
void boxBlurPass(std::vector<int>& plane, int w, int h, int radius, bool alongRows) {
    const int length = alongRows ? w : h;
    const int lines = alongRows ? h : w;
    const int step = alongRows ? 1 : w;
    const int window = 2 * radius + 1;
    std::vector<int> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const int start = alongRows ? l * w : l;
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = plane[static_cast<std::size_t>(start + i * step)];
        // Values outside the line count as 0: the glow fades out at the image's edge.
        int sum = 0;
        for (int i = 0; i <= std::min(radius, length - 1); ++i) sum += line[static_cast<std::size_t>(i)];
        for (int i = 0; i < length; ++i) {
            plane[static_cast<std::size_t>(start + i * step)] = sum / window;
            const int enter = i + radius + 1;
            const int leave = i - radius;
            if (enter < length) sum += line[static_cast<std::size_t>(enter)];
            if (leave >= 0) sum -= line[static_cast<std::size_t>(leave)];
        }
    }
}

// The pixels of `image` that are not `key`: runs of each row, rows with the same runs joined
// into one band, as QRegion wants its rectangles (sorted by y, then x, in bands).
QRegion regionWithout(const QImage& image, QRgb key) {
    // Only the colour counts, not the byte above it.
    const QRgb colour = key & RGB_MASK;
    using Runs = std::vector<std::pair<int, int>>;  // [left, right)
    const auto runsOf = [&](int y) {
        Runs runs;
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width();) {
            if ((row[x] & RGB_MASK) == colour) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < image.width() && (row[x] & RGB_MASK) != colour) ++x;
            runs.emplace_back(left, x);
        }
        return runs;
    };
    std::vector<QRect> rects;
    Runs runs = image.height() > 0 ? runsOf(0) : Runs();
    for (int top = 0; top < image.height();) {
        // The first row that differs is the top of the next band.
        Runs next;
        int bottom = top + 1;
        while (bottom < image.height() && (next = runsOf(bottom)) == runs) ++bottom;
        for (const auto& [left, right] : runs) rects.emplace_back(left, top, right - left, bottom - top);
        runs = std::move(next);
        top = bottom;
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

}  // namespace

// ---- CloseBox ----

CloseBox::CloseBox(const FrameLook& look, QWidget* parent) : QAbstractButton(parent), m_look(look) {
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("关闭"));
}

void CloseBox::setLook(const FrameLook& look) {
    m_look = look;
    update();
}

void CloseBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isDown()) {
        painter.fillRect(rect(), m_look.closePressed);
    } else if (m_hovered) {
        painter.fillRect(rect(), m_look.closeHover);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = window()->isActiveWindow() || isDown() || m_hovered;
    QPen pen(active ? m_look.closeGlyph : m_look.inactiveCloseGlyph, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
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
      m_caption(fromUtf8(description.caption)),
      m_escapeCloses(description.escapeCloses == Switch::On),
      m_enterMovesFocus(description.enterMovesFocus == Switch::On),
      m_look(look) {
    setWindowTitle(m_caption);
    setFixedSize(description.width, description.height);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(description.backColor));
    setPalette(palette);

    m_client = new QWidget(this);
    m_client->setAutoFillBackground(true);
    m_client->setPalette(palette);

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
    closeAction->setEnabled(description.controlBox == Switch::On);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    setMouseTracking(true);
    layOutFrame();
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
    m_glowKey.clear();
    update(captionRect());
}

void WindowWidget::setIcons(const QIcon& icon) {
    m_icon = icon;
    setWindowIcon(icon);
    update(captionRect());
}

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
    if (event->type() == QEvent::KeyPress && handleWindowKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

bool WindowWidget::handleWindowKey(QKeyEvent* event) {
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
        move(pos() + step);
        return true;
    }
    if (key == Qt::Key_Escape && modifiers == Qt::NoModifier && m_escapeCloses) {
        close();  // exactly what the close box does
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_enterMovesFocus) return true;
    if (key == Qt::Key_F4 && modifiers == Qt::AltModifier) {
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
    if (m_effect && m_effect->frost > 0)
        painter.fillRect(caption, withAlpha(Qt::white, m_effect->frost * kFrostStep));
    if (m_effect && m_effect->sheen > 0) {
        // Glass: light on the upper half of the bar, fading out before its middle, and a
        // brighter line along the very top.
        const double strength = m_effect->sheen * kSheenStep;
        QLinearGradient sheen(0, 0, 0, m_look.captionHeight);
        sheen.setColorAt(0, withAlpha(m_effect->sheenColour, strength));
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

    const int captionMiddle = (border + m_look.captionHeight) / 2;
    int textLeft = m_look.iconLeft;
    if (!m_icon.isNull() && m_look.iconSize > 0) {
        const QRect iconRect(m_look.iconLeft, captionMiddle - m_look.iconSize / 2, m_look.iconSize,
                             m_look.iconSize);
        m_icon.paint(&painter, iconRect);
        textLeft = iconRect.right() + 1 + m_look.textGap;
    }
    const int textRight = width() - border - (m_closeBox ? m_look.closeBoxWidth : 0) - m_look.textGap;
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
    if (m_effect && active && m_effect->glowRadius > 0 && m_effect->glowStrength > 0 && !shown.isEmpty()) {
        const QImage& glow = glowImage(shown, painter.font(), textRect.size());
        painter.save();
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

const QImage& WindowWidget::glowImage(const QString& shown, const QFont& font, const QSize& textSize) {
    const CaptionEffect& effect = *m_effect;
    const QString key = shown + u'\n' + font.key() + u'\n' + QString::number(textSize.width()) + u'x' +
                        QString::number(textSize.height()) + u'\n' + QString::number(effect.glowRadius) +
                        u'/' + QString::number(effect.glowStrength) + u'/' + effect.glowColour.name();
    if (key == m_glowKey) return m_glow;

    const int radius = effect.glowRadius;
    const int w = textSize.width() + 2 * radius;
    const int h = textSize.height() + 2 * radius;
    QImage letters(w, h, QImage::Format_ARGB32_Premultiplied);
    letters.fill(Qt::transparent);
    {
        QPainter p(&letters);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(QPoint(radius, radius), textSize),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // Three box blurs of a third of the radius come close to a Gaussian of that reach.
    std::vector<int> alpha(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(letters.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = qAlpha(row[x]);
    }
    const int pass = std::max(1, radius / 3);
    for (int i = 0; i < 3; ++i) {
        boxBlurPass(alpha, w, h, pass, true);
        boxBlurPass(alpha, w, h, pass, false);
    }
    const double opacity = std::min(1.0, effect.glowStrength * kGlowStep);
    QImage glow(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor colour = effect.glowColour;
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(glow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int a = std::min(
                255, static_cast<int>(alpha[static_cast<std::size_t>(y) * w + x] * kGlowGain * opacity));
            row[x] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), a));
        }
    }
    m_glow = std::move(glow);
    m_glowKey = key;
    return m_glow;
}

void WindowWidget::setExtendedStyle(std::uint32_t style) {
    const bool wasLayered = m_extendedStyle & kLayeredStyle;
    m_extendedStyle = style;
    if (wasLayered && !(style & kLayeredStyle)) {
        // A window that stops being layered loses its layered attributes.
        m_colourKey.reset();
        setWindowOpacity(1.0);
        updateShape();
    }
}

bool WindowWidget::setLayeredAttributes(std::uint32_t key, std::uint8_t alpha, std::uint32_t flags) {
    if (!(m_extendedStyle & kLayeredStyle)) return false;
    m_colourKey.reset();
    // A key whose top byte is not 0 is no colour of the window's, so it matches no pixel.
    if ((flags & kLayeredColourKey) && (key >> 24) == 0)
        m_colourKey = qRgb(static_cast<int>(key & 0xFF), static_cast<int>((key >> 8) & 0xFF),
                           static_cast<int>((key >> 16) & 0xFF));
    setWindowOpacity((flags & kLayeredAlpha) ? alpha / 255.0 : 1.0);
    updateShape();
    return true;
}

void WindowWidget::updateShape() {
    QRegion shape;
    if (m_colourKey) {
        QImage shown(size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        render(&shown, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        shape = regionWithout(shown, *m_colourKey);
        // A window whose every pixel is the key keeps a shape of nothing, which a system
        // would read as "no shape"; one pixel of it stays so the window is still there.
        if (shape.isEmpty()) shape = QRegion(0, 0, 1, 1);
    }
    if (shape == m_shape) return;
    m_shape = shape;
    if (shape.isEmpty()) {
        clearMask();
    } else {
        setMask(shape);
    }
}

bool WindowWidget::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The window's pixels were just painted: the see-through part follows them.
    if (event->type() == QEvent::UpdateRequest && m_colourKey) updateShape();
    return handled;
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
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
    if (event->type() == QEvent::ActivationChange) update();
    QWidget::changeEvent(event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    event->accept();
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
    m_moveMode = MoveMode::Dragging;
    m_moveOffset = globalPosition - pos();
}

void WindowWidget::startKeyboardMove() {
    m_moveMode = MoveMode::Keyboard;
    m_moveStartedAt = pos();
    const QPoint handle(width() / 2, m_look.captionHeight / 2);
    m_moveOffset = handle;
    QCursor::setPos(mapToGlobal(handle));
    grabMouse(Qt::SizeAllCursor);
    grabKeyboard();
}

void WindowWidget::endMove() {
    if (m_moveMode == MoveMode::Keyboard) {
        releaseMouse();
        releaseKeyboard();
    }
    m_moveMode = MoveMode::None;
}

// ---- BorderedWidget ----

BorderedWidget::BorderedWidget(BorderStyle border, const FrameLook& look, QWidget* parent)
    : QWidget(parent), m_inset(border == BorderStyle::Single ? 1 : 0), m_border(look.componentBorder) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BorderedWidget::setLook(const FrameLook& look) {
    m_border = look.componentBorder;
    update();
}

void BorderedWidget::paintBorder(QPainter& painter) const {
    if (m_inset == 0) return;
    painter.setPen(m_border);
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}

// ---- PicBoxWidget ----

PicBoxWidget::PicBoxWidget(const ComponentDescription& description, std::optional<picture::Image> picture,
                           const FrameLook& look, QWidget* parent)
    : BorderedWidget(description.border, look, parent), m_description(description) {
    if (picture && !picture->empty()) {
        const QRect client = clientRect();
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
    return QRect(inset(), inset(), std::max(0, m_description.width - 2 * inset()),
                 std::max(0, m_description.height - 2 * inset()));
}

void PicBoxWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = clientRect();
    painter.fillRect(client, toQColor(m_description.backColor));
    if (!m_picture.isNull()) {
        painter.setClipRect(client);
        QPoint at = client.topLeft();
        if (m_description.displayMode == 2) {
            at +=
                QPoint((client.width() - m_picture.width()) / 2, (client.height() - m_picture.height()) / 2);
        }
        painter.drawImage(at, m_picture);
        painter.setClipping(false);
    }
    paintBorder(painter);
}

// ---- DrawPanelWidget ----

DrawPanelWidget::DrawPanelWidget(const ComponentDescription& description, const FrameLook& look,
                                 QWidget* parent)
    : BorderedWidget(description.border, look, parent),
      m_canvas(std::max(0, description.width - 2 * inset()), std::max(0, description.height - 2 * inset())) {
    m_canvas.setBackColor(description.backColor);
    if (const auto mode = picture::backgroundModeFromNumber(description.backgroundMode))
        m_canvas.setBackgroundMode(*mode);
    m_canvas.erase();  // the surface was painted before it knew its back colour
    m_canvas.takeChangedArea();
    m_shown = toQImage(m_canvas.surface());
}

void DrawPanelWidget::surfaceChanged() {
    const std::optional<picture::Rect> changed = m_canvas.takeChangedArea();
    if (!changed || changed->empty()) return;
    if (m_shown.size() != QSize(m_canvas.width(), m_canvas.height())) {
        m_shown = toQImage(m_canvas.surface());
    } else {
        copyIntoQImage(m_canvas.surface(), *changed, m_shown);
    }
    update(QRect(changed->left + inset(), changed->top + inset(), changed->width, changed->height));
}

void DrawPanelWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (!m_shown.isNull()) painter.drawImage(inset(), inset(), m_shown);
    paintBorder(painter);
}

// ---- PushButton ----

PushButton::PushButton(const QString& caption, const FrameLook& look, QWidget* parent)
    : QPushButton(caption, parent), m_look(look.buttons) {
    // Hover changes the skinned face, so the button repaints when the pointer comes and goes.
    setAttribute(Qt::WA_Hover);
}

void PushButton::setLook(const FrameLook& look) {
    m_look = look.buttons;
    update();
}

void PushButton::paintEvent(QPaintEvent* event) {
    if (!m_look) return QPushButton::paintEvent(event);
    const ButtonLook& look = *m_look;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = look.cornerRadius;
    const bool enabled = isEnabled();
    const bool hovered = enabled && underMouse();

    QBrush fill;
    QColor border = look.border;
    QColor text = look.text;
    if (!enabled) {
        fill = look.disabledFace;
        text = look.disabledText;
    } else if (isDown()) {
        fill = look.pressedFace;
        border = look.hoverBorder;
    } else {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, hovered ? look.hoverFaceTop : look.faceTop);
        gradient.setColorAt(1, hovered ? look.hoverFaceBottom : look.faceBottom);
        fill = gradient;
        if (hovered) border = look.hoverBorder;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);
    if (hasFocus()) {
        // The keyboard focus: a ring just inside the border.
        painter.setPen(QPen(look.focusRing, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(2, 2, -2, -2), std::max<qreal>(0, radius - 2),
                                std::max<qreal>(0, radius - 2));
    }
    painter.setPen(text);
    painter.setFont(font());
    const QRect label = rect().translated(0, isDown() ? 1 : 0);
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, this->text());
}

}  // namespace vantrel::platform
