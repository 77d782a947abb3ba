#include "gif/PictureFile.h"

#include <optional>

#include "gif/Parallel.h"
#include "gif/Texts.h"
#include "io/SystemError.h"

namespace vantrel::gif {

bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error,
                     WorkerPool* pool) {
    io::ReadError failure;
    std::optional<PoolHelpers> helpers;
    if (pool != nullptr) helpers.emplace(*pool);
    if (io::readWholeFile(untilZero(path), kMaxPictureFileBytes, io::Streams::ReadToEnd, contents, failure,
                          helpers ? &*helpers : nullptr))
        return true;
    error =
        failure.failure == io::ReadFailure::System ? io::systemErrorText(failure.errnum) : kReadMemoryError;
    return false;
}

}  // namespace vantrel::gif
