/*
 * Keeps a batch from writing over what it reads and from making one NAME twice. Inputs are
 * collected with add() and sorted by seal(), and only then can refusal() search them. They match
 * by device and inode, so links and other spellings of a path are found too. NameClaims gives
 * numbered turns under one mutex, and each end() lets in the next turn of that NAME.
 */
#include "cli/BatchNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <utility>

#include "avatar/FramesLock.h"
#include "cli/Conventions.h"
#include "layout/ProgramFiles.h"

namespace vantrel::cli {

void RunInputs::add(std::string_view path, std::string_view shown) {
    struct stat info {};
    if (::stat(std::string(path).c_str(), &info) == 0) add(info.st_dev, info.st_ino, shown);
}

void RunInputs::add(dev_t device, ino_t inode, std::string_view shown) {
    m_inputs.push_back({device, inode, shown});
}

void RunInputs::seal() {
    std::sort(m_inputs.begin(), m_inputs.end(), [](const Input& a, const Input& b) {
        return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
    });
}

std::optional<std::string_view> RunInputs::inputAt(const std::string& path) const {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    const auto at =
        std::lower_bound(m_inputs.begin(), m_inputs.end(), info, [](const Input& a, const struct stat& b) {
            return std::tie(a.device, a.inode) < std::tie(b.st_dev, b.st_ino);
        });
    // lower_bound() gives the first input not less than the file, which may be another file or the
    // end, so both numbers are compared again.
    if (at == m_inputs.end() || at->device != info.st_dev || at->inode != info.st_ino) return std::nullopt;
    return at->shown;
}

std::optional<std::string> RunInputs::refusal(const std::string& gif,
                                              const std::optional<std::string>& framesFolder,
                                              int frameCount) const {
    if (const std::optional<std::string_view> input = inputAt(gif)) return sameFileMessage(gif, *input);
    if (!framesFolder) return std::nullopt;
    std::vector<std::string> written;
    // A frameCount of 2 lists frames 1 and 2 and then the lock file; 0 leaves the lock file alone.
    for (int i = 1; i <= frameCount; ++i) written.push_back(*framesFolder + "/" + files::frameFileName(i));
    written.push_back(*framesFolder + "/" + std::string(avatar::kFramesLockFile));
    for (const std::string& path : written)
        if (const std::optional<std::string_view> input = inputAt(path)) return sameFileMessage(path, *input);
    return std::nullopt;
}

NameClaims::Turn NameClaims::enter(const std::string& name) {
    const std::lock_guard lock(m_mutex);
    Claims& claims = m_claims[name];
    // The number is the count before the increment, so the first picture gets 0, equals the
    // initial serving and need not wait. The Turn may point at its Claims because unordered_map
    // keeps its elements in place when it grows.
    return Turn(*this, claims, claims.entered++);
}

// The moved-from turn loses m_claims, so its destructor does not end the turn again.
NameClaims::Turn::Turn(Turn&& other) noexcept
    : m_claims(std::exchange(other.m_claims, nullptr)), m_state(other.m_state), m_number(other.m_number) {}

NameClaims::Turn::~Turn() {
    if (m_claims != nullptr) end(false);
}

bool NameClaims::Turn::await() {
    std::unique_lock lock(m_claims->m_mutex);
    m_claims->m_turnEnded.wait(lock, [&] { return m_state->serving == m_number; });
    return !m_state->made;
}

void NameClaims::Turn::end(bool made) {
    if (m_claims == nullptr) return;
    {
        std::unique_lock lock(m_claims->m_mutex);
        // Turns end strictly in number order, failed ones too: serving counts up by one, so a
        // number left out would block the later pictures of the NAME.
        m_claims->m_turnEnded.wait(lock, [&] { return m_state->serving == m_number; });
        if (made) m_state->made = true;
        ++m_state->serving;
    }
    // The NAMEs share one condition variable, so waking a single waiter could pick one whose turn
    // has not come.
    m_claims->m_turnEnded.notify_all();
    m_claims = nullptr;
}

}  // namespace vantrel::cli
