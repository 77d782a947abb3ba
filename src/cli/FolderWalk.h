#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The pictures under a folder given as a picture to a batch with -r (--recursive).
namespace vantrel::cli {

// A folder by its device and inode: one the walk does not enter.
struct FolderIdentity {
    dev_t device;
    ino_t inode;
};

// The files under `folder` whose extension (of any case) names a format of the format table,
// its sub-folders' too, in the order of their names (bytewise), each path `folder` + "/" +
// the names below it. Names beginning with '.' (hidden files and folders) are passed over, a
// link is followed to a file but not to a folder (so no walk goes round in a circle), and the
// folders of `passOver` (the batch's output and frames folders, whose GIFs are pictures too)
// are not entered. A folder that cannot be read is added to `unread` with the system's reason,
// and the walk goes on with the rest.
struct UnreadFolder {
    std::string folder;
    std::string reason;
};
std::vector<std::string> picturesUnder(const std::string& folder, const std::vector<FolderIdentity>& passOver,
                                       std::vector<UnreadFolder>& unread);

}  // namespace vantrel::cli
