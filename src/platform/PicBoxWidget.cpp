/*
 * Paints a picture box in layers: back colour, still picture, animation frame, border. The
 * constructor prepares the picture once, and playAnimation swaps the movie, whose frame changes
 * trigger repaints of its place. Both layers are clipped to clientRect, so neither covers the
 * border.
 */
#include "platform/PicBoxWidget.h"

#include <QPainter>
#include <algorithm>

#include "picture/Scale.h"
#include "platform/QtImage.h"

namespace vantrel::platform {

PicBoxWidget::PicBoxWidget(const ComponentDescription& description, std::optional<picture::Image> picture,
                           const FrameLook& look, QWidget* parent)
    : BorderedWidget(description.border, look, parent), m_description(description) {
    if (picture && !picture->empty()) {
        const QRect client = clientRect();
        // If scaling fails, m_picture stays null and only the back colour shows.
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

bool PicBoxWidget::playAnimation(const QString& path, const QRect& place) {
    auto* movie = new QMovie(path, QByteArray(), this);
    // Every frame is read from the file once and kept: the file may be replaced later.
    movie->setCacheMode(QMovie::CacheAll);
    // Checked before the old movie is deleted, so an unreadable file leaves the current animation
    // playing.
    if (!movie->isValid()) {
        delete movie;
        return false;
    }
    delete m_movie;
    m_movie = movie;
    // From client to widget coordinates: with an inset of 1, place (0, 0) becomes (1, 1).
    m_moviePlace = place.translated(inset(), inset());
    connect(m_movie, &QMovie::frameChanged, this, [this] { update(m_moviePlace); });
    m_movie->start();
    update(m_moviePlace);
    return true;
}

QRect PicBoxWidget::clientRect() const {
    // A width of 100 with an inset of 1 leaves 98; a box narrower than its borders gets 0, not a
    // negative size.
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
            // A 40 pixel wide picture in a 98 pixel client starts 29 in; one 120 wide starts at
            // -11 and the clip trims both sides.
            at +=
                QPoint((client.width() - m_picture.width()) / 2, (client.height() - m_picture.height()) / 2);
        }
        painter.drawImage(at, m_picture);
        painter.setClipping(false);
    }
    if (m_movie) {
        painter.setClipRect(client);
        // Scaled to the card's avatar place smoothly, not by dropping pixels.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_moviePlace, m_movie->currentImage());
        painter.setClipping(false);
    }
    paintBorder(painter);
}

}  // namespace vantrel::platform
