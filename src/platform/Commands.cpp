#include "platform/Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <climits>
#include <new>

#include "picture/Decode.h"
#include "picture/FileDescriptor.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Runtime.h"
#include "platform/ShownText.h"

namespace vantrel::platform {

namespace {

// A way to tell that a round of event processing did nothing; bounded, so a timer that
// keeps firing cannot hold PumpMessages forever.
constexpr int kMaxPumpRounds = 1000;

}  // namespace

PictureNumber LoadPicture(ByteView bytes) {
    if (bytes.empty()) return 0;
    std::optional<picture::Picture> picture = picture::Picture::fromFile(bytes);
    if (!picture || picture->empty()) return 0;
    return storePicture(std::move(*picture));
}

PictureNumber LoadPicture(std::string_view path) {
    if (path.empty()) return 0;
    const Bytes bytes = ReadFileBytes(path);
    return LoadPicture(ByteView(bytes));
}

Bytes ReadFileBytes(std::string_view path) {
    if (path.empty()) return {};
    const std::string name(path);
    // Non-blocking, so that opening a pipe with no writer cannot hang; only regular files
    // are read, so a device cannot feed bytes forever.
    FileDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) return {};
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) return {};
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > SIZE_MAX / 2) raiseOutOfMemory(SIZE_MAX);
    Bytes bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        raiseOutOfMemory(static_cast<std::size_t>(size));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return {};
        if (got == 0) break;  // the file shrank while being read: what was there
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

bool writeFileParts(std::string_view path, std::span<const ByteView> parts) {
    if (path.empty()) return false;
    const std::string name(path);
    // Non-blocking, so that a pipe with no reader fails at once (ENXIO) instead of hanging.
    FileDescriptor file(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (file.get() < 0 || !clearNonBlocking(file.get())) return false;
    for (const ByteView part : parts)
        if (writeAll(file.get(), part) != 0) return false;
    return file.close();
}

std::string ToText(std::int64_t number) {
    return std::to_string(number);
}

void PumpMessages() {
    QAbstractEventDispatcher* dispatcher = QThread::currentThread()->eventDispatcher();
    if (!dispatcher) return;
    for (int round = 0; round < kMaxPumpRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents)) break;
    }
}

void Delay(int milliseconds) {
    if (milliseconds <= 0 || !QCoreApplication::instance()) return;
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A timer may fire a little early; go on until the time has really passed.
    for (qint64 left = milliseconds; left > 0; left = milliseconds - elapsed.elapsed()) {
        timer.start(static_cast<int>(left));
        loop.exec();
    }
}

MessageButton ShowMessage(std::string_view text, int style, std::optional<std::string_view> caption) {
    const std::string_view title = caption ? *caption : kDefaultMessageCaption;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MessageButton::Ok;

    QMessageBox box;
    box.setWindowTitle(shownText(title));
    box.setText(shownText(text));
    box.setWindowModality(Qt::ApplicationModal);

    struct Choice {
        QMessageBox::StandardButton button;
        MessageButton result;
    };
    std::vector<Choice> choices;
    switch (style & 0x0F) {
        case kMessageOkCancel:
            choices = {{QMessageBox::Ok, MessageButton::Ok}, {QMessageBox::Cancel, MessageButton::Cancel}};
            break;
        case kMessageAbortRetryIgnore:
            choices = {{QMessageBox::Abort, MessageButton::Abort},
                       {QMessageBox::Retry, MessageButton::Retry},
                       {QMessageBox::Ignore, MessageButton::Ignore}};
            break;
        case kMessageYesNoCancel:
            choices = {{QMessageBox::Yes, MessageButton::Yes},
                       {QMessageBox::No, MessageButton::No},
                       {QMessageBox::Cancel, MessageButton::Cancel}};
            break;
        case kMessageYesNo:
            choices = {{QMessageBox::Yes, MessageButton::Yes}, {QMessageBox::No, MessageButton::No}};
            break;
        case kMessageRetryCancel:
            choices = {{QMessageBox::Retry, MessageButton::Retry},
                       {QMessageBox::Cancel, MessageButton::Cancel}};
            break;
        default:
            choices = {{QMessageBox::Ok, MessageButton::Ok}};
            break;
    }
    for (const Choice& choice : choices) box.addButton(choice.button);
    const std::size_t defaultIndex = (style & kMessageDefaultThird)    ? 2
                                     : (style & kMessageDefaultSecond) ? 1
                                                                       : 0;
    box.setDefaultButton(choices[defaultIndex < choices.size() ? defaultIndex : 0].button);

    switch (style & 0x70) {
        case kMessageIconError:
            box.setIcon(QMessageBox::Critical);
            break;
        case kMessageIconQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case kMessageIconWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case kMessageIconInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }

    box.exec();
    const QAbstractButton* pressed = box.clickedButton();
    for (const Choice& choice : choices)
        if (pressed && pressed == box.button(choice.button)) return choice.result;
    // Closed without a button (Esc or the close box): the cancel-like answer, if any.
    for (const MessageButton fallback : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok})
        for (const Choice& choice : choices)
            if (choice.result == fallback) return fallback;
    return choices.front().result;
}

}  // namespace vantrel::platform
