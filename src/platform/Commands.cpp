#include "platform/Commands.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdint>

#include "io/ReadFile.h"
#include "io/SafeWrite.h"
#include "picture/Decode.h"
#include "picture/PictureRead.h"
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

PictureNumber LoadPicture(picture::Picture picture) {
    if (picture.empty()) return 0;
    return storePicture(std::move(picture));
}

PictureNumber LoadPicture(std::string_view path) {
    if (path.empty()) return 0;
    // A picture file has the composer's cap: a larger file (or one that does not fit in
    // memory) is no picture, refused before it is read.
    Bytes bytes;
    io::ReadError error;
    if (!io::readWholeFile(path, io::kMaxPictureFileBytes, io::Streams::Refuse, bytes, error,
                           &picture::pictureReadChecks()))
        return 0;
    return LoadPicture(ByteView(bytes));
}

bool writeProgramFile(std::string_view path, ByteView bytes, std::string& error) {
    return io::writeFileSafely(path, bytes, error, io::LinkAtTarget::Replace);
}

Bytes ReadFileBytes(std::string_view path) {
    if (path.empty()) return {};
    // Only regular files are read, so a device cannot feed bytes forever; opening does not
    // block, so a pipe with no writer cannot hang.
    Bytes bytes;
    io::ReadError error;
    if (io::readWholeFile(path, SIZE_MAX / 2, io::Streams::Refuse, bytes, error)) return bytes;
    if (error.failure == io::ReadFailure::TooLarge) raiseOutOfMemory(SIZE_MAX);
    if (error.failure == io::ReadFailure::NoMemory) raiseOutOfMemory(error.bytes);
    return {};
}

bool writeFileParts(std::string_view path, std::span<const ByteView> parts) {
    if (path.empty()) return false;
    std::string error;
    return io::writeFileSafely(
        path,
        [parts](io::OutputSink& sink) {
            for (const ByteView part : parts)
                if (!sink.write(part)) return false;
            return true;
        },
        error, io::LinkAtTarget::WriteThrough);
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

namespace {

MessageButton showMessageBox(std::string_view text, std::string_view reason, int style,
                             std::optional<std::string_view> caption) {
    const std::string_view title = caption ? *caption : kDefaultMessageCaption;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MessageButton::Ok;

    QMessageBox box;
    box.setWindowTitle(shownText(title));
    box.setText(shownText(text));
    // The reason is the system's own text about a file, not one of the program's texts.
    if (!reason.empty())
        box.setInformativeText(QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size())));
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

}  // namespace

MessageButton ShowMessage(std::string_view text, int style, std::optional<std::string_view> caption) {
    return showMessageBox(text, {}, style, caption);
}

MessageButton showMessageWithReason(std::string_view text, std::string_view reason, int style) {
    return showMessageBox(text, reason, style, std::nullopt);
}

}  // namespace vantrel::platform
