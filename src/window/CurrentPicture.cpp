/*
 * Holds the path and the decoded picture that commands share; every change of the decoded picture
 * passes through keep, which resets the square with it.
 */
#include "window/CurrentPicture.h"

#include <utility>

#include "platform/Commands.h"

namespace vantrel::window {

void CurrentPicture::opened(std::string path, std::optional<picture::Picture> decoded) {
    m_path = std::move(path);
    keep(std::move(decoded));
}

// Dropping the decoded picture makes the next forSquare read the new file.
void CurrentPicture::saved(std::string path) {
    m_path = std::move(path);
    keep(std::nullopt);
}

void CurrentPicture::keep(std::optional<picture::Picture> decoded) {
    m_decoded = std::move(decoded);
    m_square = m_decoded ? avatar::centredSquare(m_decoded->width(), m_decoded->height()) : avatar::Square{};
}

picture::Picture* CurrentPicture::forSquare(std::optional<picture::Picture> decoded, io::Error* why) {
    // A picture already kept wins over the argument, so a moved square survives.
    if (!m_decoded) {
        if (!decoded) {
            platform::DecodedPicture read = platform::decodePictureFile(m_path);
            if (!read.picture) {
                if (why) *why = std::move(read.error);
                // Nothing is kept on failure, so a later call tries again.
                return nullptr;
            }
            decoded = std::move(read.picture);
        }
        keep(std::move(decoded));
    }
    return &*m_decoded;
}

CurrentPicture& currentPicture() {
    static CurrentPicture instance;
    return instance;
}

}  // namespace vantrel::window
