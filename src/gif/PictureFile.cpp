#include "gif/PictureFile.h"

#include "gif/Texts.h"
#include "io/SystemError.h"

namespace vantrel::gif {

bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error) {
    io::ReadError failure;
    if (io::readWholeFile(untilZero(path), kMaxPictureFileBytes, io::Streams::ReadToEnd, contents, failure))
        return true;
    error =
        failure.failure == io::ReadFailure::System ? io::systemErrorText(failure.errnum) : kReadMemoryError;
    return false;
}

}  // namespace vantrel::gif
