#pragma once

// What every fuzz target checks beyond the sanitizers: a contract broken without a crash
// (a picture beyond the limits, a plane of the wrong size, a failure reported as success)
// aborts with a message, which libFuzzer records as a finding like any crash.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "io/ErrorText.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"

namespace vantrel::fuzz {

// Written by checkPicture, never read: it keeps the reads of every byte.
inline volatile unsigned pictureChecksum = 0;

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

#define VANTREL_FUZZ_CHECK(condition) ((condition) ? static_cast<void>(0) : ::vantrel::fuzz::fail(#condition))

// A decoded picture keeps the promises of Image.h. Every byte is read, so a plane
// shorter than its size claims shows under AddressSanitizer.
inline void checkPicture(const picture::Image* image) {
    if (image == nullptr) return;
    VANTREL_FUZZ_CHECK(picture::withinLimits(image->width(), image->height()));
    VANTREL_FUZZ_CHECK(!image->empty());
    const std::size_t pixels = static_cast<std::size_t>(image->width()) * image->height();
    unsigned sum = 0;
    for (std::size_t i = 0; i < pixels * 3; ++i) sum += image->data()[i];
    if (image->hasCoverage()) {
        for (std::size_t i = 0; i < pixels; ++i) sum += image->coverage()[i];
        // A plane is kept only when it says something: some pixel is not opaque.
        VANTREL_FUZZ_CHECK(image->hasTransparency());
    }
    // Keeps the reads from being optimised away.
    pictureChecksum = sum;
}

inline void checkPicture(const std::optional<picture::Image>& image) {
    checkPicture(image ? &*image : nullptr);
}
// A refusal names one of the causes, and one with a text of its own.
inline void checkPicture(const picture::Decoded& image) {
    if (!image)
        VANTREL_FUZZ_CHECK(image.cause() != io::Cause::Unknown &&
                           io::sourceText(image.cause()) != io::sourceText(io::Cause::Unknown));
    checkPicture(image ? &*image : nullptr);
}

}  // namespace vantrel::fuzz
