#pragma once

// Texts between the program, which keeps them in UTF-8, and Qt.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace vantrel::platform {

inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vantrel::platform
