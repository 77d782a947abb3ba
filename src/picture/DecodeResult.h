#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "io/Error.h"
#include "picture/Image.h"

namespace vantrel::picture {

// Why a picture file gives no picture: the decoders' causes of io/Cause.h (the "Decoding
// pictures" groups and below). Each has one text, in the source language with its English
// (io/ErrorText.h), which the batch command prints after the file name and the window shows in
// its language.
using DecodeCause = io::Cause;

// The error of `cause`, with the arguments its text takes (the file name of a library that
// cannot be loaded).
io::Error decodeError(DecodeCause cause);

// The cause's English text: lower case, no full stop, e.g. "JPEG data ends inside a scan".
std::string describe(DecodeCause cause);

// A decoder's answer: the picture (or whatever it makes), or the error of why there is none
// (io/Error.h: its cause(), and for a library that cannot be loaded the library's name).
template <typename T>
using DecodeResult = io::Result<T>;

using Decoded = DecodeResult<Image>;

// Why width x height may not be allocated (see withinLimits); nothing when it may.
std::optional<DecodeCause> limitsCause(std::int64_t width, std::int64_t height);

// Image::create, with the reason when it gives nothing: the limits, or memory.
Decoded createImage(int width, int height, Coverage coverage = Coverage::None);

}  // namespace vantrel::picture
