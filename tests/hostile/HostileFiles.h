#pragma once

// The table of hostile picture files: each made here from the decoder tests' fixture
// writers and then damaged in one way, with what the picture loader must make of it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture/Bytes.h"
#include "picture/DecodeResult.h"
#include "picture/Image.h"

namespace vantrel::hostile {

enum class Outcome {
    NoPicture,  // refused: "no picture", and the documented failure of every caller
    Picture,    // an odd but legal file that decodes
};

struct HostileFile {
    // A file that must give no picture, refused for `cause`.
    HostileFile(std::string name, Bytes bytes, picture::DecodeCause cause)
        : name(std::move(name)), bytes(std::move(bytes)), cause(cause) {}
    // A file that must decode to a picture of width x height, and to `expected` when given.
    HostileFile(std::string name, Bytes bytes, int width, int height, std::optional<picture::Image> expected)
        : name(std::move(name)),
          bytes(std::move(bytes)),
          outcome(Outcome::Picture),
          width(width),
          height(height),
          expected(std::move(expected)) {}

    std::string name;  // letters, digits and underscores: it names the test case
    Bytes bytes;
    Outcome outcome = Outcome::NoPicture;
    picture::DecodeCause cause{};  // for Outcome::NoPicture: why the decoder refuses it
    int width = 0;                 // for Outcome::Picture
    int height = 0;
    // For Outcome::Picture, when not empty: the picture the file must give.
    std::optional<picture::Image> expected;
};

const std::vector<HostileFile>& hostileFiles();

}  // namespace vantrel::hostile
