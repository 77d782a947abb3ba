#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The names a batch writes, DIR/NAME.gif and FRAMES/NAME/, against the files it reads: what
// NAME a picture gives, which files of the run are its inputs, and which picture of those
// with the same NAME makes the GIF.
namespace vantrel::cli {

// The files a run reads, by device and inode after following links, all known before the
// first file is written.
class RunInputs {
public:
    // An input, shown as `shown` (which must outlive this object); one that does not exist
    // (yet) is nobody's output either.
    void add(std::string_view path, std::string_view shown);
    void add(dev_t device, ino_t inode, std::string_view shown);
    // After the last add().
    void seal();

    // Why a picture whose GIF is `gif` and whose `frameCount` frames go to `framesFolder` (if
    // anywhere) is not made: one of the files it would write (the GIF; the frames 1.bmp ...
    // and the lock file) is an input of the run. Nothing when none is.
    std::optional<std::string> refusal(const std::string& gif, const std::optional<std::string>& framesFolder,
                                       int frameCount) const;

private:
    std::optional<std::string_view> inputAt(const std::string& path) const;

    struct Input {
        dev_t device;
        ino_t inode;
        std::string_view shown;
    };
    std::vector<Input> m_inputs;  // sorted by device and inode once sealed
};

// Which of the pictures with one NAME makes NAME.gif: the first of them, in the run's order,
// whose GIF is written. A picture that fails leaves the NAME to the next one, so a damaged
// old/photo.jpg does not keep a good new/photo.jpg from being made. The pictures of one NAME
// take their turns one after the other; pictures of different NAMEs do not wait for each
// other.
class NameClaims {
public:
    class Turn;
    // Called in the order of the pictures: this picture's place among those of `name`.
    Turn enter(const std::string& name);

private:
    struct Claims {
        std::size_t entered = 0;  // pictures of the NAME so far
        std::size_t serving = 0;  // the one whose turn it is
        bool made = false;        // one of them wrote the GIF
    };
    std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    std::unordered_map<std::string, Claims> m_claims;  // every NAME of the run
};

class NameClaims::Turn {
public:
    Turn(Turn&& other) noexcept;
    Turn& operator=(Turn&&) = delete;
    // Ends the turn when it was not ended: the GIF was not written.
    ~Turn();

    // Waits until every earlier picture of the NAME is done: true when none of them wrote
    // the GIF, so that this one makes it; false when it is skipped.
    bool await();
    // Ends the turn, saying whether this picture wrote the GIF; first waits for it, like
    // await(), when the picture was refused before its turn.
    void end(bool made);

private:
    friend class NameClaims;
    Turn(NameClaims& claims, Claims& state, std::size_t number)
        : m_claims(&claims), m_state(&state), m_number(number) {}

    NameClaims* m_claims;
    Claims* m_state;
    std::size_t m_number;
};

}  // namespace vantrel::cli
