#include "app/WindowSystemCheck.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel::app {

namespace {

constexpr int kStartFailureStatus = 1;

struct HeldMessage {
    QtMsgType type;
    // Qt's log contexts point at static texts, which stay valid.
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

std::vector<HeldMessage>& held() {
    static std::vector<HeldMessage> messages;
    return messages;
}

QtMessageHandler gPrevious = nullptr;
// What the command line and the environment ask Qt for.
std::string gPlatform;
std::string gDisplay;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// "cannot open display :0", or what else could not be started, from the platform plugin
// that Qt was asked for (the first of a list, without its options).
std::string failureText() {
    std::string platform = gPlatform.substr(0, gPlatform.find_first_of(";:"));
    if (platform.empty() && !variable("WAYLAND_DISPLAY").empty() && variable("DISPLAY").empty())
        platform = "wayland";
    if (platform.empty() || platform == "xcb") {
        const std::string display = gDisplay.empty() ? variable("DISPLAY") : gDisplay;
        if (display.empty()) return "cannot open a display: DISPLAY is not set";
        return "cannot open display " + display;
    }
    if (platform.starts_with("wayland")) {
        const std::string display = variable("WAYLAND_DISPLAY");
        return "cannot open the Wayland display " + (display.empty() ? std::string("wayland-0") : display);
    }
    return "cannot start the window system (Qt platform " + platform + ")";
}

void holdingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "vantrel: %s\n", failureText().c_str());
        std::fflush(stderr);
        std::_Exit(kStartFailureStatus);
    }
    held().push_back({type, context.file, context.line, context.function, context.category, text});
}

}  // namespace

void guardWindowSystemStart(int argc, char** argv) {
    gPlatform = variable("QT_QPA_PLATFORM");
    // Qt's own options win over the environment.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0) gPlatform = argv[i + 1];
        if (std::strcmp(argv[i], "-display") == 0) gDisplay = argv[i + 1];
    }
    gPrevious = qInstallMessageHandler(&holdingHandler);
}

void endWindowSystemGuard() {
    qInstallMessageHandler(gPrevious);
    for (const HeldMessage& message : held()) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
    held().clear();
}

}  // namespace vantrel::app
