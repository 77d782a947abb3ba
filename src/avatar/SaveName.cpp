/*
 * Turns a picture's path into the path proposed for its animation, by plain text work on the path
 * without touching the disk.
 */
#include "avatar/SaveName.h"

#include <algorithm>
#include <cctype>

namespace vantrel::avatar {

std::string proposedSaveName(std::string_view picturePath) {
    const std::size_t slash = picturePath.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = picturePath.rfind('.');
    // A dot that begins the name (".hidden") or lies in a folder's name is no extension.
    const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
    // For "a.b/cat" the last dot is at 1 and the name starts at 4, so the stem is the whole path
    // and the result is "a.b/cat.gif".
    const std::string_view stem = hasExtension ? picturePath.substr(0, dot) : picturePath;
    if (hasExtension) {
        const std::string_view extension = picturePath.substr(dot + 1);
        // Lower-cases the path's side alone, so kAnimationExtension must stay in lower case.
        const bool isAnimation = std::equal(
            extension.begin(), extension.end(), kAnimationExtension.begin(), kAnimationExtension.end(),
            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
        if (isAnimation) return std::string(picturePath);
    }
    std::string proposed(stem);
    proposed += '.';
    proposed += kAnimationExtension;
    return proposed;
}

}  // namespace vantrel::avatar
