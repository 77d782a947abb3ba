#include "platform/Commands.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "io/ReadFile.h"
#include "io/SafeWrite.h"
#include "picture/Decode.h"
#include "picture/Picture.h"
#include "picture/PictureRead.h"
#include "platform/QtText.h"
#include "platform/Registry.h"
#include "platform/Runtime.h"
#include "platform/ShownText.h"
#include "platform/Testing.h"
#include "platform/WindowWidget.h"

namespace vantrel::platform {

namespace {

// A way to tell that a round of event processing did nothing; bounded, so a timer that
// keeps firing cannot hold PumpMessages forever.
constexpr int kMaxPumpRounds = 1000;

// The whole file; nothing when it cannot be read. Only regular files are read, so a device
// cannot feed bytes forever; opening does not block, so a pipe with no writer cannot hang.
std::optional<Bytes> readWholeFile(std::string_view path) {
    if (path.empty()) return std::nullopt;
    Bytes bytes;
    const io::Failure failed = io::readWholeFile(path, SIZE_MAX / 2, io::Streams::Refuse, bytes);
    if (!failed) return bytes;
    if (failed->cause() == io::Cause::FileTooLarge) raiseOutOfMemory(SIZE_MAX);
    if (failed->cause() == io::Cause::ReadMemory)
        raiseOutOfMemory(static_cast<std::size_t>(std::stoull(failed->arguments().at(0))));
    return std::nullopt;
}

}  // namespace

PictureNumber LoadPicture(ByteView bytes) {
    if (bytes.empty()) return 0;
    std::optional<picture::Picture> decoded = picture::Picture::fromFile(bytes);
    return decoded ? storePicture(std::move(*decoded)) : 0;
}

PictureNumber LoadPicture(picture::Picture picture) {
    if (picture.empty()) return 0;
    return storePicture(std::move(picture));
}

PictureNumber LoadPicture(std::string_view path) {
    return loadPictureWithReason(path).number;
}

io::Failure writeProgramFile(std::string_view path, ByteView bytes) {
    return io::writeFileSafely(path, bytes, io::LinkAtTarget::Replace);
}

Bytes ReadFileBytes(std::string_view path) {
    return readWholeFile(path).value_or(Bytes{});
}

Bytes readPictureBytes(std::string_view path) {
    io::FileContents contents;
    if (path.empty() || picture::readPictureFile(path, contents)) return {};
    const ByteView bytes = contents.bytes();
    return Bytes(bytes.begin(), bytes.end());
}

LoadedPicture loadPictureWithReason(std::string_view path) {
    DecodedPicture decoded = decodePictureFile(path);
    if (!decoded.picture) return {0, std::move(decoded.error)};
    return {LoadPicture(std::move(*decoded.picture)), {}};
}

namespace {

// What a test runs at the start of a decoding. A decoding runs a copy of it, so that the test
// may set or clear it while a decoding is held in it.
struct DecodeHook {
    std::mutex mutex;
    std::function<void()> hook;
};

DecodeHook& decodeHook() {
    static DecodeHook instance;
    return instance;
}

}  // namespace

void setDecodeHookForTesting(std::function<void()> hook) {
    DecodeHook& held = decodeHook();
    const std::lock_guard lock(held.mutex);
    held.hook = std::move(hook);
}

DecodedPicture decodePictureFile(std::string_view path) {
    std::function<void()> hook;
    {
        DecodeHook& held = decodeHook();
        const std::lock_guard lock(held.mutex);
        hook = held.hook;
    }
    if (hook) hook();
    if (path.empty()) return {std::nullopt, io::Error::system(ENOENT)};
    // The one picture reader's: the composer's cap, and the head looked at before the rest is
    // read, so a larger file, or one its format refuses from its first bytes, costs no more.
    io::FileContents contents;
    if (io::Failure failed = picture::readPictureFile(path, contents))
        return {std::nullopt, std::move(*failed)};
    if (contents.bytes().empty()) return {std::nullopt, io::Cause::EmptyFile};
    picture::DecodeResult<picture::Picture> decoded = picture::Picture::fromFileWithReason(contents.bytes());
    if (!decoded) return {std::nullopt, decoded.error()};
    return {std::move(decoded).take(), {}};
}

bool writeFileParts(std::string_view path, std::span<const ByteView> parts) {
    if (path.empty()) return false;
    return !io::writeFileSafely(
        path,
        [parts](io::OutputSink& sink) {
            for (const ByteView part : parts)
                if (!sink.write(part)) return false;
            return true;
        },
        io::LinkAtTarget::WriteThrough);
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

// A message box that stays centred over its owner: Qt places a dialog before it is shown,
// and a message box then sizes itself to its texts, which moved it up and to the left of
// the owner's centre by half the change.
class OwnedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QWidget* owner = parentWidget(); owner && owner->isVisible()) {
            // move() places the frame, as far as the window system has told its size.
            QRect placed = frameGeometry();
            placed.moveCenter(owner->frameGeometry().center());
            move(placed.topLeft());
        }
    }
};

MessageButton showMessageBox(std::string_view text, std::string_view reason, int style,
                             std::optional<std::string_view> caption) {
    const std::string_view title = caption ? *caption : kDefaultMessageCaption;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return MessageButton::Ok;

    // Owned by the main window, so that it shows centred over that window (Wayland, which
    // lets no program place its windows, puts a dialog over the owner it is told of).
    OwnedMessageBox box(firstWindowWidget());
    box.setWindowTitle(shownText(title));
    box.setText(shownText(text));
    if (!reason.empty()) box.setInformativeText(fromUtf8(reason));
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
