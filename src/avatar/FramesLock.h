#pragma once

#include <string>
#include <string_view>

#include "io/FileDescriptor.h"

// The lock that keeps two processes from writing frames into one folder at once: two
// copies of the program started from one folder share its work folder r/, and a save reads
// back the frame files it wrote, so without the lock each animation would take frames of
// the other's picture. The window's save and `vantrel-cli make --frames-dir` both hold it
// from their first frame until their animation is written. Plain C++.
namespace vantrel::avatar {

// The lock file inside the frames folder. It stays there; only the lock on it comes and goes.
inline constexpr std::string_view kFramesLockFile = ".lock";

// An exclusive advisory lock (flock) on <folder>/.lock, held through an open file of this
// object's own, so the system lets it go when the object closes the file or the process
// ends in any way. The lock file is created with mode 0600, never through a symbolic link.
class FramesLock {
public:
    enum class Attempt {
        Held,      // this object holds the lock
        Busy,      // another holds it
        Unusable,  // the lock file cannot be opened or locked (no such folder, not a
                   // regular file, ...): nobody can be kept out; error() says why
    };

    // Opens the lock file, without taking the lock yet.
    explicit FramesLock(std::string_view folder);

    // Takes the lock when nobody holds it, without waiting.
    Attempt tryTake();
    // Waits until the lock is had (or found unusable).
    Attempt take();
    // Lets the lock go; the destructor does too.
    void release();

    bool held() const { return m_held; }
    // The errno value of an unusable lock.
    int error() const { return m_error; }

private:
    Attempt lock(int operation);

    int m_error = 0;  // before m_file, whose opening sets it
    FileDescriptor m_file;
    bool m_held = false;
};

}  // namespace vantrel::avatar
