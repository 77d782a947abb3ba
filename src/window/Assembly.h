#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The assembly of one save: the frame files in order become the animation file.
namespace vantrel::window {

// The ordered paths of the frame files of one save. Entries count from 1, and every read
// is checked: an index below 1 is run-time error 4, one above the number of entries
// run-time error 1; both end the process.
class FrameList {
public:
    void append(std::string path) { m_entries.push_back(std::move(path)); }
    std::int64_t count() const { return static_cast<std::int64_t>(m_entries.size()); }
    const std::string& entry(std::int64_t index) const;

private:
    std::vector<std::string> m_entries;
};

// Makes the frame files of `frames`, in order, one endlessly looping animation at
// `savePath`: a tenth of a second per frame and none on the last. A frame file that does
// not read as a picture is left out. Window messages are processed before the first frame
// and after each. True when the file was written; an existing file is replaced only by a
// complete one. (The save makes its animation through the avatar job, which assembles the
// frames of its surface in the same steps.)
bool AssembleAnimation(const FrameList& frames, std::string_view savePath);

}  // namespace vantrel::window
