/*
 * Presents the pictures of a run as one indexed list, whether they come from operands, from a list
 * file or from folders. readList() stores names and refusals in one growing text, and
 * walkFolders() then flattens all entries into a new list with each folder replaced by the
 * pictures under it. Refused names keep a place in the list, with the reason in place of or beside
 * the path. Read before walking: afterwards operator[] looks only at the flattened entries, whose
 * views would dangle if the text grew again.
 */
#include "cli/PictureList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/ShownText.h"
#include "io/SystemError.h"

namespace vantrel::cli {

namespace {

// The longest path the system takes, its ending NUL not counted.
constexpr std::size_t kLongestPath = PATH_MAX - 1;
// What a refusal shows of a name too long to be a path.
constexpr std::size_t kShownBytes = 40;
constexpr std::size_t kReadBlock = 64 * 1024;

// The first bytes of a name, escaped, cut before a UTF-8 character that would not fit whole
// (back over its continuation bytes, at most three).
std::string beginning(std::string_view bytes) {
    // bytes[end] is the first byte left out; if it is a continuation byte, the cut falls inside a
    // character. With a two-byte character at 39 and 40, the cut moves from 40 back to 39 and
    // drops it whole. Stopping after three steps keeps bytes that are not UTF-8 from being eaten
    // away.
    std::size_t end = std::min(bytes.size(), kShownBytes);
    for (int back = 0;
         back < 3 && end > 0 && end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80;
         ++back)
        --end;
    return escapedName(bytes.substr(0, end)) + "...";
}

}  // namespace

PictureList::Picture PictureList::operator[](std::size_t i) const {
    if (m_walked) return m_entries[i];
    if (i < m_operands.size()) return {m_operands[i], {}};
    // Places in the text are stored rather than views, because the text may move while readList()
    // appends to it. For a refused entry the stored text is the message, not a path.
    const Listed& listed = m_listed[i - m_operands.size()];
    const std::string_view text = std::string_view(m_text).substr(listed.start, listed.length);
    return listed.refused ? Picture{{}, text} : Picture{text, {}};
}

void PictureList::walkFolders(const std::vector<std::filesystem::path>& passOver) {
    // Gathered apart, since size() and operator[] must go on answering from the old entries until
    // the loop ends.
    std::vector<Picture> entries;
    for (std::size_t i = 0; i < size(); ++i) {
        const Picture picture = (*this)[i];
        std::error_code error;
        // A path that is missing or cannot be examined counts as no folder here and stays in the
        // list as it is.
        if (!picture.refusal.empty() ||
            !std::filesystem::is_directory(std::filesystem::path(picture.path), error)) {
            entries.push_back(picture);
            continue;
        }
        std::vector<UnreadFolder> unread;
        for (std::string& path : picturesUnder(std::string(picture.path), passOver, unread)) {
            // The entry is a view of the string just stored, so m_walkedText has to be a container
            // that leaves its elements in place as it grows.
            m_walkedText.push_back(std::move(path));
            entries.push_back({m_walkedText.back(), {}});
        }
        // Folders that could not be read come after the pictures found under the same entry, each
        // as a refusal with its own name.
        for (const UnreadFolder& folder : unread) {
            m_walkedText.push_back(folder.folder);
            const std::string_view name = m_walkedText.back();
            m_walkedText.push_back("cannot read the folder: " + folder.reason +
                                   "; the pictures in it are not made");
            entries.push_back({name, m_walkedText.back()});
        }
    }
    m_entries = std::move(entries);
    m_walked = true;
}

void PictureList::readList(std::FILE* file, ListSeparator separator,
                           const std::function<void(std::size_t entries, std::uint64_t bytes)>& progress) {
    const bool lines = separator == ListSeparator::Line;
    const char ending = lines ? '\n' : '\0';
    // The start is taken before the text is appended. What is kept is a path within the limit or a
    // short message, so its length fits in 32 bits.
    const auto keep = [&](std::string_view text, bool refused) {
        m_listed.push_back({m_text.size(), static_cast<std::uint32_t>(text.size()), refused});
        m_text += text;
    };

    // The entry being read: at most a path's length and its line end are kept of it.
    std::string name;
    std::uint64_t length = 0;  // all of its bytes
    bool holdsNul = false;
    std::uint64_t number = 0;
    const auto finish = [&] {
        ++number;
        // Equal lengths mean nothing of the line was dropped, so the last byte kept really is its
        // last and a '\r' there belongs to the line end. In a list ended by NUL bytes a '\r' is
        // part of the name.
        if (lines && length == name.size() && name.ends_with('\r')) {
            name.pop_back();
            --length;
        }
        const std::string entry = std::string(lines ? "line " : "name ") + std::to_string(number);
        if (holdsNul) {
            keep(entry +
                     " holds a NUL byte, which no file name has (names ended by NUL bytes, as find -print0 "
                     "writes them, are read with --from-list0); skipped",
                 true);
        } else if (length > kLongestPath) {
            keep(entry + " is " + std::to_string(length) + " bytes long, more than a path may be (" +
                     std::to_string(kLongestPath) + "); it begins '" + beginning(name) + "'; skipped",
                 true);
        } else if (length > 0) {
            keep(name, false);
        }
        name.clear();
        length = 0;
        holdsNul = false;
    };

    std::vector<char> block(kReadBlock);
    // An entry may run over several blocks: name, length and holdsNul carry over until its ending
    // is found.
    for (std::uint64_t read = 0;;) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), file);
        read += got;
        for (std::size_t at = 0; at < got;) {
            const char* from = block.data() + at;
            const auto* end = static_cast<const char*>(std::memchr(from, ending, got - at));
            const std::size_t part = end != nullptr ? static_cast<std::size_t>(end - from) : got - at;
            if (lines && !holdsNul && std::memchr(from, '\0', part) != nullptr) holdsNul = true;
            // The room beyond a path's length lets a longest path followed by '\r' be kept whole
            // and then trimmed: where the limit is 4095, such a line has 4096 bytes and passes.
            // `length` counts the dropped bytes as well, so the refusal gives the true size.
            const std::size_t room = kLongestPath + 2 > name.size() ? kLongestPath + 2 - name.size() : 0;
            name.append(from, std::min(part, room));
            length += part;
            at += part;
            if (end != nullptr) {
                finish();
                ++at;
            }
        }
        if (progress) progress(number, read);
        // fread returns less than a full block only at the end or on an error. Entries completed
        // before an error stay in the list.
        if (got < block.size()) {
            if (std::ferror(file)) {
                // A name cut off by the failure is no name.
                m_readError = io::systemErrorText(errno);
            } else if (length > 0) {
                finish();  // the last entry, without its ending
            }
            return;
        }
    }
}

}  // namespace vantrel::cli
