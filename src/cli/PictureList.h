#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

    std::size_t size() const { return m_operands.size() + m_listed.size(); }

    // Picture i: its path, or, for an entry of the list that names none, why (a message
    // about the list, "line 3 holds a NUL byte ...").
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
};

}  // namespace vantrel::cli
