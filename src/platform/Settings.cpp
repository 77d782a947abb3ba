#include "platform/Settings.h"

#include <QSettings>

#include "platform/QtText.h"

namespace vantrel::platform {

namespace {

QSettings settings() {
    return QSettings(fromUtf8(kSettingsOrganisation), fromUtf8(kSettingsApplication));
}

}  // namespace

std::string GetSetting(std::string_view key, std::string_view fallback) {
    const QVariant value = settings().value(fromUtf8(key));
    return value.isValid() ? toUtf8(value.toString()) : std::string(fallback);
}

void SaveSetting(std::string_view key, std::string_view value) {
    QSettings stored = settings();
    stored.setValue(fromUtf8(key), fromUtf8(value));
    stored.sync();
}

}  // namespace vantrel::platform
