/*
 * Collects picture paths by a depth-first walk that hands two lists down the recursion, one of
 * pictures and one of folders that could not be read. Each folder is read whole and sorted before
 * its entries are visited, so the result does not depend on the order the file system gives.
 */
#include "cli/FolderWalk.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "picture/Formats.h"

namespace vantrel::cli {

namespace {

namespace fs = std::filesystem;

bool namesAPicture(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A name without a dot has no extension, and .png, whose only dot comes first, is all name.
    if (dot == std::string::npos || dot == 0) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const picture::FormatInfo& format : picture::pictureFormats())
        for (const std::string_view known : format.extensions)
            if (known == extension) return true;
    return false;
}

bool passedOver(const fs::path& folder, const std::vector<fs::path>& passOver) {
    return std::any_of(passOver.begin(), passOver.end(), [&](const fs::path& own) {
        std::error_code ignored;
        // On an error equivalent gives false, so a folder of the batch that does not exist yet
        // excludes nothing.
        return fs::equivalent(folder, own, ignored);
    });
}

void walk(const fs::path& folder, const std::vector<fs::path>& passOver, std::vector<std::string>& found,
          std::vector<UnreadFolder>& unread) {
    std::error_code error;
    std::vector<std::string> names;
    for (fs::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error))
        names.push_back(entries->path().filename().string());
    // An error part way drops the names already read: a folder is taken whole or reported as
    // unread.
    if (error) {
        unread.push_back({folder.string(), error.message()});
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.starts_with('.')) continue;
        const fs::path path = folder / name;
        std::error_code ignored;
        const fs::file_status link = fs::symlink_status(path, ignored);
        const fs::file_status target = fs::status(path, ignored);
        if (fs::is_directory(target)) {
            // link describes the entry itself and target what it leads to, so a link to a folder
            // is recognised here and not entered.
            if (!fs::is_symlink(link) && !passedOver(path, passOver)) walk(path, passOver, found, unread);
        } else if (fs::is_regular_file(target) && namesAPicture(name)) {
            found.push_back(path.string());
        }
    }
}

}  // namespace

std::vector<std::string> picturesUnder(const std::string& folder, const std::vector<fs::path>& passOver,
                                       std::vector<UnreadFolder>& unread) {
    std::vector<std::string> found;
    // Without its trailing slashes pics// gives pics/a.png; a lone / stays.
    std::string root = folder;
    while (root.size() > 1 && root.ends_with('/')) root.pop_back();
    walk(root, passOver, found, unread);
    return found;
}

}  // namespace vantrel::cli
