#include "platform/DrawPanelWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/QtImage.h"

namespace vantrel::platform {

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

}  // namespace vantrel::platform
