#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/FolderWalk.h"

// The pictures of a batch: the operands, then the names of a list file. The whole list is
// read before the first picture is made, so that the run knows all of its inputs before it
// writes anything; no name is kept longer than a path can be, so a list costs the bytes of
// its names whatever it holds.
namespace vantrel::cli {

// How a list separates its names.
enum class ListSeparator {
    Line,  // one a line, ended by "\n" or "\r\n"; a line holding a NUL byte names nothing
    Nul,   // ended by NUL bytes, as `find -print0` writes them and `xargs -0` reads them
};

class PictureList {
public:
    explicit PictureList(std::span<const std::string_view> operands) : m_operands(operands) {}

    // Appends the names of the list `file` (which stays open), read to its end. Empty
    // entries name nothing and are passed over; an entry that cannot be a path (a line
    // holding a NUL byte, a name longer than a path may be) is kept as a refusal, in its
    // place. When the file cannot be read to its end, what was read stays and readError()
    // says why. `progress` (may be empty) follows the reading: the entries and bytes so far.
    void readList(std::FILE* file, ListSeparator separator,
                  const std::function<void(std::size_t entries, std::uint64_t bytes)>& progress = {});

    // With -r (--recursive): every picture that is a folder is replaced, in its place, by the
    // pictures under it (FolderWalk.h), the folders of `passOver` left out; a folder that
    // cannot be read is a refusal, in its place. After readList.
    void walkFolders(const std::vector<std::filesystem::path>& passOver);

    std::size_t size() const { return m_walked ? m_entries.size() : m_operands.size() + m_listed.size(); }

    // Picture i: its path, or, for an entry of the list that names none, why (a message
    // about the list, "line 3 holds a NUL byte ...", with no path), or a folder's path with
    // why its pictures are not made.
    struct Picture {
        std::string_view path;
        std::string_view refusal;
    };
    Picture operator[](std::size_t i) const;

    const std::optional<std::string>& readError() const { return m_readError; }

private:
    std::span<const std::string_view> m_operands;
    // The listed names and refusals, one after the other; each entry a part of it.
    std::string m_text;
    struct Listed {
        std::size_t start;
        std::uint32_t length;
        bool refused;
    };
    std::vector<Listed> m_listed;
    std::optional<std::string> m_readError;
    // After walkFolders: every entry, in order, and the names and refusals the walk made.
    bool m_walked = false;
    std::vector<Picture> m_entries;
    std::deque<std::string> m_walkedText;
};

}  // namespace vantrel::cli
