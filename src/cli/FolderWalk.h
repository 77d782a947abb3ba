#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The pictures under a folder given as a picture to a batch with -r (--recursive).
namespace vantrel::cli {

// A folder that cannot be read, and the system's reason.
struct UnreadFolder {
    std::string folder;
    std::string reason;
};

// The files under `folder` whose extension (of any case) names a format of the format table,
// its sub-folders' too, in the order of their names (bytewise), each path `folder` joined
// with the names below it. Names beginning with '.' (hidden files and folders) are passed over,
// a link is followed to a file but not to a folder (so no walk goes round in a circle), and the
// folders of `passOver` (the batch's output and frames folders, whose GIFs are pictures too) are
// not entered. A folder that cannot be read is added to `unread`, and the walk goes on with the
// rest.
std::vector<std::string> picturesUnder(const std::string& folder,
                                       const std::vector<std::filesystem::path>& passOver,
                                       std::vector<UnreadFolder>& unread);

}  // namespace vantrel::cli
