/*
 * Turns a pattern such as "{n}-{stem}" into a list of parts once, then joins those parts for each
 * picture. A bad pattern is refused by parse() before any picture is named, while nameFor()
 * refuses a single picture through its problem text, so the others can go on. Literal text cannot
 * hold '/' and each field yields at most one component of a path, so the result never leads into
 * another folder.
 */
#include "cli/NamePattern.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "avatar/SaveName.h"

namespace vantrel::cli {

namespace {

// The longest name a file may have (NAME_MAX of the usual file systems).
constexpr std::size_t kLongestFileName = 255;

}  // namespace

NamePattern::NamePattern() : m_parts{{Field::Stem, {}}} {}

std::optional<NamePattern> NamePattern::parse(std::string_view text, std::string& error) {
    const std::string fieldsHelp = "; its fields are " + std::string(kFields);
    if (text.empty()) {
        error = "--name takes a pattern, not nothing" + fieldsHelp;
        return std::nullopt;
    }
    NamePattern pattern;
    // The default constructor puts in a {stem} part; left there, it would begin every parsed name.
    pattern.m_parts.clear();
    // Plain characters gather here until a field or the end of the pattern turns them into one
    // Text part: "a-{n}" gives the text "a-" and then a Place.
    std::string literal;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/') {
            error = "--name makes the name of a file in the output folder, without '/'";
            return std::nullopt;
        }
        // A good field's '}' is jumped over below, so one met here has no '{' before it.
        if (c == '}') {
            error = "--name: a '}' that closes no field in '" + std::string(text) + "'" + fieldsHelp;
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        // Without a closing brace the name stays empty, matches no field and is refused like an
        // unknown one; so is "{}".
        const std::size_t close = text.find('}', i);
        const std::string_view name =
            close == std::string_view::npos ? std::string_view{} : text.substr(i + 1, close - i - 1);
        // Text stands for "no such field" here, since no field name maps to it.
        Field field = Field::Text;
        if (name == "stem") field = Field::Stem;
        if (name == "ext") field = Field::Extension;
        if (name == "dir") field = Field::Folder;
        if (name == "n") field = Field::Place;
        if (field == Field::Text) {
            const std::string shown(close == std::string_view::npos ? text.substr(i)
                                                                    : text.substr(i, close - i + 1));
            error = "--name: no field " + shown + fieldsHelp;
            return std::nullopt;
        }
        if (!literal.empty()) pattern.m_parts.push_back({Field::Text, std::move(literal)});
        // A moved-from string has no promised content, so it is cleared before the next literal
        // gathers in it.
        literal.clear();
        pattern.m_parts.push_back({field, {}});
        // The loop's own ++i then steps past the '}'.
        i = close;
    }
    if (!literal.empty()) pattern.m_parts.push_back({Field::Text, std::move(literal)});
    return pattern;
}

GifName NamePattern::nameFor(std::string_view path, std::size_t place) const {
    const std::filesystem::path picture(path);
    const std::filesystem::path file = picture.filename();
    if (file.empty() || file == "." || file == "..")
        return {{}, "no file name to name its GIF after; skipped"};
    // Only the last extension is split off: "a.tar.gz" has the stem "a.tar" and the extension
    // "gz", and ".hidden" is all stem.
    const std::string stem = file.stem().string();
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    std::string name;
    for (const Part& part : m_parts) {
        switch (part.field) {
            case Field::Text:
                name += part.text;
                break;
            case Field::Stem:
                // Tested only where the pattern uses {stem}, so "{n}" can still name a picture
                // called "..jpg".
                if (stem.empty() || stem == "." || stem == "..")
                    return {{},
                            "the file name without its extension is '" + stem +
                                "', which names a folder; skipped"};
                name += stem;
                break;
            case Field::Extension:
                name += extension;
                break;
            case Field::Folder: {
                // Made absolute so that a bare "x.png" has a folder: in /srv/cats it gives "cats".
                // The path is normalised as text, without following links. On an error the path is
                // empty and the field adds nothing.
                std::error_code ignored;
                const std::filesystem::path absolute =
                    std::filesystem::absolute(picture, ignored).lexically_normal();
                name += absolute.parent_path().filename().string();
                break;
            }
            case Field::Place:
                name += std::to_string(place);
                break;
        }
    }
    // Tested on the joined name, since harmless parts can add up to a bad one: ".{ext}" gives "."
    // for a picture without an extension.
    if (name.empty() || name == "." || name == "..")
        return {{}, "its GIF's name would be '" + name + "', which names no file; skipped"};
    // The limit is on bytes, so a name with multibyte characters reaches it with fewer characters.
    if (name.size() + 1 + avatar::kAnimationExtension.size() > kLongestFileName)
        return {{}, "its GIF's name would be longer than a file's name may be; skipped"};
    return {std::move(name), {}};
}

}  // namespace vantrel::cli
