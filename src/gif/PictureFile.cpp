/*
 * Reads a whole file through io and, when that fails, turns the kind of failure into the text
 * shown to the user. On success neither the error text nor the failure record is written.
 */
#include "gif/PictureFile.h"

#include <optional>

#include "gif/Parallel.h"
#include "gif/Texts.h"
#include "io/SystemError.h"
#include "picture/PictureRead.h"

namespace vantrel::gif {

bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error, WorkerPool* pool,
                     io::Streams streams, io::ReadError* why) {
    io::ReadError failure;
    // Lives on this stack frame until the read returns; without a pool the reader gets a null
    // pointer instead.
    std::optional<PoolHelpers> helpers;
    if (pool != nullptr) helpers.emplace(*pool);
    if (io::readWholeFile(untilZero(path), kMaxPictureFileBytes, streams, contents, failure,
                          helpers ? &*helpers : nullptr, &picture::pictureReadChecks()))
        return true;
    if (why != nullptr) *why = failure;
    switch (failure.failure) {
        case io::ReadFailure::System:
            error = io::systemErrorText(failure.errnum);
            break;
        case io::ReadFailure::NotRegular:
            error = kNotRegularFile;
            break;
        case io::ReadFailure::TimedOut:
            error = kStreamSilent;
            break;
        // Both cases give the same text, so only the failure record tells them apart.
        case io::ReadFailure::TooLarge:
        case io::ReadFailure::NoMemory:
            error = kReadMemoryError;
            break;
    }
    return false;
}

}  // namespace vantrel::gif
