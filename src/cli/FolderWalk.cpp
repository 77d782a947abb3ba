#include "cli/FolderWalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "picture/Formats.h"

namespace vantrel::cli {

namespace {

bool namesAPicture(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const picture::FormatInfo& format : picture::pictureFormats())
        for (const std::string_view known : format.extensions)
            if (known == extension) return true;
    return false;
}

bool passedOver(const struct stat& info, const std::vector<FolderIdentity>& passOver) {
    return std::any_of(passOver.begin(), passOver.end(), [&](const FolderIdentity& folder) {
        return folder.device == info.st_dev && folder.inode == info.st_ino;
    });
}

void walk(const std::string& folder, const std::vector<FolderIdentity>& passOver,
          std::vector<std::string>& found, std::vector<UnreadFolder>& unread) {
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error))
        names.push_back(entries->path().filename().string());
    if (error) {
        unread.push_back({folder, error.message()});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.starts_with('.')) continue;
        const std::string path = folder + "/" + name;
        struct stat link {};
        struct stat info {};
        if (::lstat(path.c_str(), &link) != 0 || ::stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (!S_ISLNK(link.st_mode) && !passedOver(info, passOver)) walk(path, passOver, found, unread);
        } else if (S_ISREG(info.st_mode) && namesAPicture(name)) {
            found.push_back(path);
        }
    }
}

}  // namespace

std::vector<std::string> picturesUnder(const std::string& folder, const std::vector<FolderIdentity>& passOver,
                                       std::vector<UnreadFolder>& unread) {
    std::vector<std::string> found;
    std::string root = folder;
    while (root.size() > 1 && root.ends_with('/')) root.pop_back();
    walk(root, passOver, found, unread);
    return found;
}

}  // namespace vantrel::cli
