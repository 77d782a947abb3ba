#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cli/AvatarMaker.h"
#include "cli/NamePattern.h"
#include "cli/PictureList.h"

namespace vantrel::cli {

// The most avatars a batch makes at a time.
inline constexpr std::uint32_t kMaxBatchJobs = 1024;

// `vantrel-cli make [options] PICTURE... [--from-list FILE] --output-dir DIR`.
struct BatchRequest {
    MakeSettings settings;
    std::span<const std::string_view> pictures;  // the operands, made first
    std::optional<std::string_view> list;        // then the paths listed here, "-": standard input
    ListSeparator listSeparator = ListSeparator::Line;
    std::string_view outputDir;
    std::optional<std::string_view> framesDir;  // the frames of NAME go to FRAMESDIR/NAME/
    unsigned jobs = 0;                          // avatars at a time; 0: availableProcessors()
    bool quiet = false;
    NamePattern names;  // --name: DIR/NAME.gif
    bool skipExisting =
        false;  // --skip-existing: a GIF already at DIR/NAME.gif stays, and its picture is not made
    bool recursive = false;  // -r: a folder among the pictures gives the pictures under it
};

// Makes DIR/NAME.gif for every picture, each by makeAvatar() as a single make would, up to
// `jobs` at a time. The list is read to its end first (PictureList.h), so that no file the
// run writes is one of its pictures (BatchNames.h); beyond the names, at most twice `jobs`
// pictures are between being taken and being reported, so memory depends on `jobs`, not
// on the number of pictures. Messages come in the order of the pictures. A picture that
// cannot be read (a folder among them, unless walked), whose NAME names no file, whose output
// is a picture of the run, or whose NAME an earlier picture of the run made, is reported and
// skipped; with skipExisting one whose GIF is there already is passed over and counted. A
// summary ends a run where anything failed. Status 0 when every avatar was made whole (or was
// there already), 1 otherwise.
int runBatch(const BatchRequest& request);

// The processors this process may run on (its affinity), at least 1.
unsigned availableProcessors();

}  // namespace vantrel::cli
