#pragma once

#include <vector>

#include "picture/Bytes.h"
#include "picture/Image.h"

// The pictures of an icon file, every one of them: the window icon wants each size the file
// holds, while the picture decoder picks one.
namespace vantrel::platform {

// Each image of an icon (.ico) file, decoded through the picture decoders with its mask as
// coverage, in the order of the file's directory. Entries that do not decode are skipped;
// a file that is no icon gives nothing. The work is picture::decodeIconImages's.
std::vector<picture::Image> decodeIconImages(ByteView iconFile);

}  // namespace vantrel::platform
