#include "picture/PictureRead.h"

#include "picture/Decode.h"

namespace vantrel::picture {

const io::ReadChecks& pictureReadChecks() {
    static const io::ReadChecks checks{kPictureHeadBytes,
                                       [](ByteView head, bool stream) {
                                           // A regular file's length is known and capped, so one of no known
                                           // format is read whole as it always was; a stream of no known
                                           // format (/dev/zero) could go on to the cap.
                                           const std::optional<DecodeCause> refused = refusalFromHead(head);
                                           return !refused ||
                                                  (!stream && *refused == DecodeCause::UnknownSignature);
                                       },
                                       kPictureStreamSilenceMilliseconds};
    return checks;
}

io::Failure readPictureFile(std::string_view path, io::FileContents& contents, io::Streams streams,
                            io::Helpers* helpers) {
    return io::readWholeFile(path.substr(0, path.find('\0')), kMaxPictureFileBytes, streams, contents,
                             helpers, &pictureReadChecks());
}

}  // namespace vantrel::picture
