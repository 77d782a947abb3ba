#include "cli/Make.h"

#include <optional>
#include <string>
#include <vector>

#include "avatar/Animation.h"
#include "avatar/CanvasFrames.h"
#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "avatar/FramesLock.h"
#include "avatar/Places.h"
#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/GifOptions.h"
#include "cli/Output.h"
#include "cli/Subcommand.h"
#include "gif/GifMaker.h"
#include "gif/PictureFile.h"
#include "io/SafeWrite.h"
#include "layout/ProgramFiles.h"
#include "picture/Formats.h"
#include "picture/ProgramFolder.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "make";

// The help below speaks of thirty frames and of img/ in words.
static_assert(files::kFrameCount == 30 && files::kArtworkFolder == "img");

const ArgParser& parser() {
    static const std::string framesDirHelp = "also write the frames to DIR as " + files::frameFileName(1) +
                                             " ... " + files::frameFileName(files::kFrameCount) +
                                             " (DIR must exist)";
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{
            outputOption(),
            {"frames-dir", 0, OptionValue::Required, "DIR", framesDirHelp},
            {"fit", 0, OptionValue::Required, "HOW",
             "stretch (the whole picture, the default) or crop (its centred square)"},
            {"crop", 0, OptionValue::Required, "X,Y,SIZE",
             "crop this square of the upright picture, in its pixels"},
        };
        // Of the composer's options only those that keep the frames as they are drawn.
        for (const OptionSpec& option : gifOptionSpecs())
            if (option.longName == "dither" || option.longName == "interlace") options.push_back(option);
        return ArgParser(withCommonOptions(std::move(options)));
    }();
    return instance;
}

void printHelp() {
    printCommandHelp(
        "Usage: vantrel-cli make [options] AVATAR -o OUTPUT.gif\n"
        "\n"
        "Makes the picture AVATAR (" +
            picture::formatNames(" or ") +
            ") a looping\n"
            "144 x 144 animated GIF avatar, exactly as Vantrel's save command does: thirty\n"
            "frames, each a background frame of the artwork in the program folder's img/ with\n"
            "the picture stretched over it (a one-pixel ring of the frame shows round it) and a\n"
            "badge over its upper right corner; 10/100 s per frame, 0 on the last. A JPEG is\n"
            "turned upright as its EXIF orientation asks. --fit crop stretches a square of the\n"
            "picture instead of all of it. Nothing but OUTPUT is written unless --frames-dir is\n"
            "given.\n"
            "\n"
            "Options:\n",
        parser(),
        "\n"
        "Exit status: 0 when everything was drawn and written; 1 when AVATAR cannot be read\n"
        "as a picture (nothing is written then), a piece of artwork is missing (the frames\n"
        "are made without it) or a file could not be written; 2 for a usage error.\n");
}

// Writes the frames as DIR/1.bmp ... DIR/30.bmp; stops at the first that fails.
bool writeFrameFiles(const std::string& folder, const std::vector<Bytes>& frames, Console& console) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = folder + "/" + files::frameFileName(static_cast<int>(i) + 1);
        std::string error;
        const bool written = io::writeFileSafely(path, frames[i], error);
        if (!written) {
            console.error(path, error);
            return false;
        }
    }
    return true;
}

int runMake(std::span<const std::string_view> argv) {
    const ParseOutcome parsed = parser().parse(argv);
    if (!parsed.ok()) return usageError(kName, parsed.error);
    const ParsedArgs& args = parsed.args;
    if (const std::optional<int> status = answerHelpOrVersion(args, printHelp)) return *status;
    const std::vector<std::string_view>& operands = args.operands();
    if (operands.empty()) return usageError(kName, "no avatar picture given");
    if (operands.size() > 1) return usageError(kName, "one avatar picture at a time");
    const OutputOutcome output = outputTarget(args);
    if (!output.ok()) return usageError(kName, output.error);
    const std::optional<std::string_view> framesDir = args.value("frames-dir");
    if (framesDir && framesDir->empty()) return usageError(kName, "the frames folder name is empty");
    // Only --dither and --interlace are among this command's options.
    GifSettings settings;
    if (std::string error = applyGifOptions(args, settings); !error.empty()) return usageError(kName, error);

    avatar::Fit fit = avatar::Fit::Stretch;
    if (const std::optional<std::string_view> how = args.value("fit")) {
        if (*how == "crop") {
            fit = avatar::Fit::Crop;
        } else if (*how != "stretch") {
            return usageError(kName, "--fit takes stretch or crop, not '" + std::string(*how) + "'");
        }
    }
    std::optional<avatar::Square> square;
    if (const std::optional<std::string_view> text = args.value("crop")) {
        if (args.has("fit") && fit == avatar::Fit::Stretch)
            return usageError(kName, "--crop names a square, which --fit stretch does not use");
        square = avatar::parseSquare(*text);
        if (!square)
            return usageError(kName,
                              "--crop takes X,Y,SIZE in whole pixels, not '" + std::string(*text) + "'");
        fit = avatar::Fit::Crop;
    }

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);
    const std::string avatarPath(operands.front());

    // Unlike the window, which saves frames without a picture it cannot decode, the batch
    // command has nothing to make then.
    std::optional<picture::Picture> avatar;
    {
        io::FileContents contents;
        std::string error;
        // A regular file, as the window reads its picture.
        if (!gif::readPictureFile(avatarPath, contents, error, nullptr, io::Streams::Refuse)) {
            console.error(avatarPath, error);
            return kExitFailure;
        }
        picture::DecodeResult<picture::Picture> decoded =
            picture::Picture::fromFileWithReason(contents.bytes());
        if (!decoded) {
            console.error(avatarPath, "not a picture that can be read (" + picture::formatNames(", ") +
                                          "): " + std::string(picture::describe(decoded.cause())));
            return kExitFailure;
        }
        avatar = std::move(decoded).take();
    }
    if (fit == avatar::Fit::Crop) {
        // The square is told in the upright picture's pixels, so it can only be checked now.
        if (!square) square = avatar::centredSquare(avatar->width(), avatar->height());
        if (const std::string problem = avatar::squareProblem(*square, avatar->width(), avatar->height());
            !problem.empty())
            return usageError(kName, problem);
        std::optional<picture::Picture> cropped = avatar::croppedAvatar(*avatar, *square);
        if (!cropped) {
            console.error(avatarPath, "not enough memory for the square of the picture");
            return kExitFailure;
        }
        avatar = std::move(cropped);
    }
    const std::optional<std::string> folder = programFolder();
    if (!folder) {
        console.error({}, "cannot find the program's folder, where the artwork is");
        return kExitFailure;
    }

    // Held from the first frame file until the animation is written, as the window's save
    // holds it on its work folder, so that a window saving into the same folder meanwhile
    // neither mixes its frames with these nor has them mixed into this one's. A folder
    // whose lock file cannot be made fails at its first frame below and says so.
    std::optional<avatar::FramesLock> framesLock;
    if (framesDir) {
        framesLock.emplace(*framesDir);
        framesLock->take();
    }

    bool complete = true;
    const std::vector<Bytes> frames = avatar::renderFramesOnCanvas(
        avatar::artworkFolder(*folder), *avatar, [&](const avatar::MissingArtwork& missing) {
            console.error(missing.path, missing.why + "; " + missing.consequence);
            complete = false;
        });
    if (framesDir && !writeFrameFiles(std::string(*framesDir), frames, console)) complete = false;

    gif::GifMaker maker;
    avatar::composeAnimation(maker, settings, frames.size(),
                             [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                                 console.progress("frame", i, frames.size(), {});
                                 if (!gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1]))) {
                                     console.error("frame " + std::to_string(i), gif.GetError());
                                     complete = false;
                                 }
                             });

    const std::optional<std::string_view> target = writeOutput(maker, output.target, console);
    if (!target) return kExitFailure;
    console.finish(std::to_string(maker.frameCount()) + " frames written to " + std::string(*target));
    return complete ? kExitSuccess : kExitFailure;
}

}  // namespace

const Subcommand kMakeCommand{kName, "make a picture a looping 144 x 144 GIF avatar, as the window does",
                              runMake};

}  // namespace vantrel::cli
