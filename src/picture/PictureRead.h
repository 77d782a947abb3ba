#pragma once

#include <cstdint>
#include <string_view>

#include "io/Error.h"
#include "io/Helpers.h"
#include "io/ReadFile.h"

// The one reader of picture files: the composer's frames, the window's picture, the batch
// command's avatars and the artwork all read theirs so.
namespace vantrel::picture {

// Largest picture file read into memory: far above any picture within the limits of
// Image.h in any format we decode.
inline constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{1} << 30;

// A stream (a pipe, a device) read as a picture that sends nothing for this long fails:
// a pipe whose writer never writes holds nobody up for longer.
inline constexpr int kPictureStreamSilenceMilliseconds = 10'000;

// How every reader of picture files reads one: its first kPictureHeadBytes are looked at
// before the rest is read, and a file whose headers refusalFromHead refuses is read no
// further (the reader gets the head alone, which decodes to the same refusal), nor is a
// stream of no known format; a stream goes silent for at most
// kPictureStreamSilenceMilliseconds.
const io::ReadChecks& pictureReadChecks();

// Reads the picture file at `path` (up to its first zero byte) into `contents` with those
// checks, within kMaxPictureFileBytes (checked before the memory is taken), a pipe or a device
// to its end only where `streams` allows. Nothing when it was read, else why not
// (io/ReadFile.h: the system's error, FileTooLarge, ReadMemory, NotRegularFile,
// StreamSilent). With helpers (the composer lends its worker pool), a large file is read in
// pieces side by side.
io::Failure readPictureFile(std::string_view path, io::FileContents& contents,
                            io::Streams streams = io::Streams::Refuse, io::Helpers* helpers = nullptr);

}  // namespace vantrel::picture
