#pragma once

#include <string>
#include <string_view>

#include "io/Error.h"
#include "io/ErrorText.h"

// Every text the window's commands show, in one place, with their translations in
// translations/ (the classic Chinese is the source text, shown as it is where there is none).
// The box's text is one of these; the smaller line below it says why, in the form
// "<what could not be done, with the file's path>：<why>", where why is the system's or
// an error's text (io/ErrorText.h) in the language in use.
namespace vantrel::window::messages {

// After a save.
inline constexpr std::string_view kSaved = "生成成功!";
inline constexpr std::string_view kNotSaved = "生成失败!";

// The box of an open (or a drop) of a file that gives no picture, and the start of the
// reason line of a save whose picture no longer gives one; %1 is the file's path.
inline const std::string kCannotOpenPicture{io::sourceText(io::Cause::CannotOpenPicture)};
// The start of the reason line of a save whose animation could not be written; %1 is the
// animation's path.
inline const std::string kCannotWriteAnimation{io::sourceText(io::Cause::CannotWriteAnimation)};
// The start of the reason line of a save one of whose frames could not be written; %1 is
// the frame file's path.
inline const std::string kCannotWriteFrame{io::sourceText(io::Cause::CannotWriteFrame)};

// Between what could not be done and why.
inline constexpr std::string_view kReasonSeparator = "：";

// The translation of `text` with its %1 replaced by `path`, escaped (io/EscapedName.h): a
// name the file system holds as bytes that are not UTF-8 shows which bytes they are.
std::string withPath(std::string_view text, std::string_view path);
// "<what>：<why>", with the separator of the language in use.
std::string reasonLine(std::string_view what, std::string_view why);
// The same with why an error (io/Error.h) happened, in the language in use.
std::string reasonLine(std::string_view what, const io::Error& why);

}  // namespace vantrel::window::messages
