#include "gif/PictureFile.h"

#include <algorithm>
#include <optional>

#include "gif/Parallel.h"
#include "gif/Texts.h"
#include "io/SystemError.h"

namespace vantrel::gif {

namespace {

// The pool's workers and the caller read the pieces of a large file.
class PoolParts final : public io::PartRunner {
public:
    explicit PoolParts(WorkerPool& pool) : m_pool(pool) {}
    void runParts(std::size_t parts, const std::function<void(std::size_t)>& work) override {
        const std::size_t helpers = parts > 0 ? std::min<std::size_t>(parts - 1, m_pool.maxThreads()) : 0;
        m_pool.runParts(parts, static_cast<int>(helpers), work);
    }

private:
    WorkerPool& m_pool;
};

}  // namespace

bool readPictureFile(std::string_view path, io::FileContents& contents, std::string& error,
                     WorkerPool* pool) {
    io::ReadError failure;
    std::optional<PoolParts> parts;
    if (pool != nullptr) parts.emplace(*pool);
    if (io::readWholeFile(untilZero(path), kMaxPictureFileBytes, io::Streams::ReadToEnd, contents, failure,
                          parts ? &*parts : nullptr))
        return true;
    error =
        failure.failure == io::ReadFailure::System ? io::systemErrorText(failure.errnum) : kReadMemoryError;
    return false;
}

}  // namespace vantrel::gif
