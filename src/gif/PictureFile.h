#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/ReadFile.h"

namespace vantrel::gif {

class WorkerPool;

using io::kMaxPictureFileBytes;

// Reads the picture file at `path` (pipes and devices to their end) with the composer's
// error texts: the system's description when it cannot be opened or read, and
// "为读取文件分配内存失败" when it is larger than kMaxPictureFileBytes or does not fit in
// memory (found before the memory is taken). With a pool, a large file is read in pieces
// side by side by its workers.
bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error,
                     WorkerPool* pool = nullptr);

}  // namespace vantrel::gif
