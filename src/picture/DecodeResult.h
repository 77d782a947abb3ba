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

struct DecodeError {
    DecodeCause cause;
};

// A decoder's answer: the value, or why there is none. Reads like std::optional (a value
// is tested with has_value() or as a bool, reached with * and ->), so that callers which
// need no reason stay as they were; cause() says why when there is no value.
template <typename T>
class DecodeResult {
public:
    DecodeResult(T value) : m_value(std::move(value)) {}
    DecodeResult(DecodeCause cause) : m_cause(cause) {}
    DecodeResult(DecodeError error) : m_cause(error.cause) {}

    bool has_value() const { return m_value.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() & { return *m_value; }
    const T& operator*() const& { return *m_value; }
    T&& operator*() && { return std::move(*m_value); }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }

    // Why there is no value; meaningless when there is one.
    DecodeCause cause() const { return m_cause; }
    // The value as the callers that need only "picture or no picture" take it.
    std::optional<T> take() && { return std::move(m_value); }

private:
    std::optional<T> m_value;
    DecodeCause m_cause = DecodeCause::UnknownSignature;
};

using Decoded = DecodeResult<Image>;

// Why width x height may not be allocated (see withinLimits); nothing when it may.
std::optional<DecodeCause> limitsCause(std::int64_t width, std::int64_t height);

// Image::create, with the reason when it gives nothing: the limits, or memory.
Decoded createImage(int width, int height, Coverage coverage = Coverage::None);

}  // namespace vantrel::picture
