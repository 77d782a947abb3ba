#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "io/ReadFile.h"

namespace vantrel::gif {

class WorkerPool;

using io::kMaxPictureFileBytes;

// Reads the picture file at `path` as every picture is read (picture/PictureRead.h: a
// file its head refuses is read only as far as its head), pipes and devices to their end
// where `streams` allows, with the composer's error texts: the system's description when
// it cannot be opened or read, "为读取文件分配内存失败" when it is larger than
// kMaxPictureFileBytes or does not fit in memory (found before the memory is taken),
// kNotRegularFile and kStreamSilent. With a pool, a large file is read in pieces side by
// side by its workers. `failure`, when given, gets what failed (to tell io::mayPass).
bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error,
                     WorkerPool* pool = nullptr, io::Streams streams = io::Streams::ReadToEnd,
                     io::ReadError* failure = nullptr);

}  // namespace vantrel::gif
