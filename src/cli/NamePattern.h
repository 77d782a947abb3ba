#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a batch names each picture's GIF after: `--name PATTERN`, DIR/NAME.gif with NAME the
// pattern's fields filled in from the picture's path and its place in the run.
namespace vantrel::cli {

// NAME for a picture, or, when it names no file, why the picture is skipped.
struct GifName {
    std::string name;
    std::string problem;  // empty when `name` is one
};

class NamePattern {
public:
    // {stem}, the batch's NAME of ever.
    NamePattern();

    // The fields: {stem} the picture's file name without its extension, {ext} its extension
    // (without the dot; empty when it has none), {dir} the name of the folder it is in (its
    // path's, made absolute), {n} its place in the run (1 for the first picture). Anything
    // else is taken as it stands, but for '/', which would put the GIF outside DIR. Nothing,
    // with `error` set to the usage message, for a pattern that is empty, holds '/', a
    // field of another name or a brace that opens or closes none.
    static std::optional<NamePattern> parse(std::string_view text, std::string& error);

    // NAME for the picture at `path`, place `place` of the run. Its problem when the path
    // has no file name ("photos/", "."), when a {stem} is "." or ".." (a picture "..jpg"), or
    // when NAME is empty, "." or "..", or too long for NAME.gif to be a file's name: each
    // would put the GIF or its frames beside their folder, or write nothing.
    GifName nameFor(std::string_view path, std::size_t place) const;

    // The fields' names, as the help and the messages give them.
    static constexpr std::string_view kFields = "{stem}, {ext}, {dir} and {n}";

private:
    enum class Field { Text, Stem, Extension, Folder, Place };
    struct Part {
        Field field;
        std::string text;  // for Text
    };
    std::vector<Part> m_parts;
};

}  // namespace vantrel::cli
