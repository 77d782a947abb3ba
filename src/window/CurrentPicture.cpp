#include "window/CurrentPicture.h"

#include <utility>

#include "platform/Commands.h"

namespace vantrel::window {

void CurrentPicture::opened(std::string path, std::optional<picture::Picture> decoded) {
    m_path = std::move(path);
    keep(std::move(decoded));
}

void CurrentPicture::saved(std::string path) {
    m_path = std::move(path);
    keep(std::nullopt);
}

void CurrentPicture::keep(std::optional<picture::Picture> decoded) {
    m_decoded = std::move(decoded);
    m_square = m_decoded ? avatar::centredSquare(m_decoded->width(), m_decoded->height()) : avatar::Square{};
}

picture::Picture* CurrentPicture::forSquare(std::string* why) {
    if (!m_decoded) {
        picture::DecodeResult<picture::Picture> decoded =
            picture::Picture::fromFileWithReason(platform::ReadFileBytes(m_path));
        if (!decoded) {
            if (why) *why = std::string(picture::describe(decoded.cause()));
            return nullptr;
        }
        keep(std::move(decoded).take());
    }
    return &*m_decoded;
}

CurrentPicture& currentPicture() {
    static CurrentPicture instance;
    return instance;
}

}  // namespace vantrel::window
