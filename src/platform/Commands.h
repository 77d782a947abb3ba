#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "io/Bytes.h"
#include "io/Error.h"
#include "picture/Canvas.h"
#include "platform/RunDirectory.h"

// The platform commands that the program's handlers call: pictures, whole files, texts,
// the program folder (RunDirectory.h), message processing, the delay and the message box. None shows a
// message or stops the program on bad input: failure is in the result.
//
// Texts are UTF-8 std::string; byte sets are vantrel::Bytes, owned by the caller.
namespace vantrel::platform {

// A picture loaded by LoadPicture; 0 names none.
using PictureNumber = int;

// Decodes a picture file (by path) or its contents. 0, silently, for an empty path or byte
// set, a file that cannot be read, fewer than 6 bytes, an unknown signature or a failed
// decoding. The picture lives until the handler that loaded it returns.
PictureNumber LoadPicture(std::string_view path);
PictureNumber LoadPicture(ByteView bytes);
// A picture decoded by the caller (a part of one, say), under a number like the others; 0
// for an empty one.
PictureNumber LoadPicture(picture::Picture picture);

// LoadPicture of a path that says why when it gives no picture: the system's error when the
// file cannot be read ("No such file or directory"), the reader's (picture/PictureRead.h),
// an empty file, or the decoder's cause.
struct LoadedPicture {
    PictureNumber number = 0;
    io::Error error;  // meaningless when number names a picture
};
LoadedPicture loadPictureWithReason(std::string_view path);

// What loadPictureWithReason reads and decodes, before it keeps the picture under a number:
// the picture, or why there is none. Touches nothing of the window's, so it may run on a
// thread of its own (Aside.h); LoadPicture(picture) then keeps it.
struct DecodedPicture {
    std::optional<picture::Picture> picture;
    io::Error error;  // meaningless when there is a picture
};
DecodedPicture decodePictureFile(std::string_view path);

// The whole file; an empty byte set for an empty path or a file that cannot be opened or
// read (folders, devices and pipes included).
Bytes ReadFileBytes(std::string_view path);
// A picture file's bytes as the one picture reader reads them (picture/PictureRead.h: within
// its cap, a file its head refuses read as far as its head); empty when it cannot be read.
Bytes readPictureBytes(std::string_view path);

// Writes the parts in order (an empty part adds nothing) as the file's new contents, with
// the rules of io::writeFileSafely: a new file beside it replaces it once all of it is
// written. False when the path is empty or the file cannot be written, for example when
// its folder does not exist; an existing file then stays as it was.
bool writeFileParts(std::string_view path, std::span<const ByteView> parts);

// A file the program writes under a fixed name of its own (a frame of a save): written
// safely as WriteFileBytes is, but whatever stands at the name (a link, a pipe) is
// replaced, never written through. Nothing when it was written, else the system's error.
io::Failure writeProgramFile(std::string_view path, ByteView bytes);
template <typename... Parts>
bool WriteFileBytes(std::string_view path, const Parts&... parts) {
    static_assert(sizeof...(Parts) > 0, "WriteFileBytes takes one or more byte sets");
    const ByteView views[] = {ByteView(parts)...};
    return writeFileParts(path, views);
}

// Decimal digits, a minus sign for negative numbers, no leading zeros or blanks.
std::string ToText(std::int64_t number);

// Dispatches pending window messages, repaints included, until none is left.
void PumpMessages();

// Returns at once for 0 or less; otherwise processes messages (in a nested event loop, no
// busy waiting) until at least `milliseconds` have passed.
void Delay(int milliseconds);

// ShowMessage styles: the buttons (low digit), the icon and the default button, added up.
inline constexpr int kMessageOk = 0;
inline constexpr int kMessageOkCancel = 1;
inline constexpr int kMessageAbortRetryIgnore = 2;
inline constexpr int kMessageYesNoCancel = 3;
inline constexpr int kMessageYesNo = 4;
inline constexpr int kMessageRetryCancel = 5;
inline constexpr int kMessageIconError = 16;
inline constexpr int kMessageIconQuestion = 32;
inline constexpr int kMessageIconWarning = 48;
inline constexpr int kMessageIconInformation = 64;
inline constexpr int kMessageDefaultSecond = 256;
inline constexpr int kMessageDefaultThird = 512;

// What ShowMessage returns: the button pressed.
enum class MessageButton { Ok = 0, Cancel = 1, Abort = 2, Retry = 3, Ignore = 4, Yes = 5, No = 6 };

// The caption of a message box whose caption is omitted.
inline constexpr std::string_view kDefaultMessageCaption = "信息：";

// A message box that blocks input to every window of the program while it shows
// (application-modal). It belongs to the program's main window and shows centred over it,
// on any desktop; with no window open it has no owner. Style 0: one OK button and no icon.
MessageButton ShowMessage(std::string_view text, int style = kMessageOk,
                          std::optional<std::string_view> caption = std::nullopt);
// The same message with a second, smaller text below it that says why (the box's
// informative text); the message itself stays as it is.
MessageButton showMessageWithReason(std::string_view text, std::string_view reason, int style = kMessageOk);

}  // namespace vantrel::platform
