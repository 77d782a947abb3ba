#include "platform/Settings.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <map>

#include "platform/QtText.h"

namespace vantrel::platform {

namespace {

// A settings file larger than this is not the program's (its own holds a few short lines):
// it is not read, so that a huge value never stays in memory.
constexpr off_t kMaxSettingsFileBytes = 64 * 1024;

QString settingsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           fromUtf8(kSettingsOrganisation) + u'/' + fromUtf8(kSettingsApplication) + QStringLiteral(".conf");
}

// Whether the file may be handed to QSettings, which reads all of it, blocking, whatever it
// is: when there is none yet, or it is a regular file (a link to one included) of a sensible
// size. A pipe there would hold the program forever, a device or a huge file fill its memory.
bool settingsFileUsable(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) return errno == ENOENT;
    return S_ISREG(status.st_mode) && status.st_size <= kMaxSettingsFileBytes;
}

// What was stored in this run while the file could not be used: kept for the run alone.
std::map<std::string, std::string, std::less<>>& heldSettings() {
    static std::map<std::string, std::string, std::less<>> held;
    return held;
}

}  // namespace

std::string GetSetting(std::string_view key, std::string_view fallback) {
    const QString path = settingsFile();
    if (!settingsFileUsable(path)) {
        const auto held = heldSettings().find(key);
        return held != heldSettings().end() ? held->second : std::string(fallback);
    }
    const QVariant value = QSettings(path, QSettings::IniFormat).value(fromUtf8(key));
    return value.isValid() ? toUtf8(value.toString()) : std::string(fallback);
}

void SaveSetting(std::string_view key, std::string_view value) {
    const QString path = settingsFile();
    if (!settingsFileUsable(path)) {
        heldSettings()[std::string(key)] = std::string(value);
        return;
    }
    QSettings stored(path, QSettings::IniFormat);
    stored.setValue(fromUtf8(key), fromUtf8(value));
    stored.sync();
}

}  // namespace vantrel::platform
