/*
 * Carries out the assemble subcommand, which makes the pictures named on the command line into one
 * animated GIF. The arguments are checked in full before the first frame is read, so a usage error
 * costs no decoding. The composer then calls back for each frame, and the callback either passes
 * the path straight on or first reads the picture to centre or scale it. A frame that fails is
 * reported and skipped, and the operands of those that succeeded are kept in a list. The size
 * check of "refuse" runs on the composed frames, before the output is written.
 */
#include "cli/Assemble.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "avatar/Animation.h"
#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "cli/GifOptions.h"
#include "cli/Output.h"
#include "cli/ShownText.h"
#include "cli/Subcommand.h"
#include "gif/GifMaker.h"
#include "io/ErrorText.h"
#include "picture/BmpEncoder.h"
#include "picture/Decode.h"
#include "picture/Formats.h"
#include "picture/PictureRead.h"
#include "picture/Scale.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "assemble";

const ArgParser& parser() {
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{outputOption()};
        for (OptionSpec& option : gifOptionSpecs()) options.push_back(option);
        // The last field only feeds the shell completions; the parser does not check values
        // against it. runAssemble compares the words itself, so the two lists must agree.
        options.push_back({"frame-sizes", 0, OptionValue::Required, "HOW",
                           "a frame of another size than the first: keep (as it is, the default), refuse "
                           "(nothing is written) or scale (to the first's size, its transparent parts over "
                           "black)",
                           "keep refuse scale"});
        return ArgParser(withCommonOptions(std::move(options)));
    }();
    return instance;
}

// A frame read and decoded ahead of the composer, for its size (or to be scaled).
struct ReadFrame {
    // The raw bytes are kept beside the picture because standard input cannot be read a second
    // time when the frame is added.
    io::FileContents file;
    std::optional<picture::Image> picture;
    // Set when either the reading or the decoding failed; picture is empty in both cases.
    io::Failure failure;
};

ReadFrame readFrame(std::string_view operand) {
    ReadFrame frame;
    const io::Streams streams = operand == kStandardInput ? io::Streams::ReadToEnd : io::Streams::Refuse;
    frame.failure = picture::readPictureFile(readablePath(operand), frame.file, streams);
    if (frame.failure) return frame;
    // A file that was read but does not decode still leaves its bytes in file, so their presence
    // does not show that there is a picture.
    picture::Decoded decoded = picture::decodePictureWithReason(frame.file.bytes());
    if (decoded)
        frame.picture = std::move(decoded).take();
    else
        frame.failure = io::Error(io::Cause::NotAPicture).because(decoded.error());
    return frame;
}

// `picture` at width x height as the classic conversion sees it: scaled, its transparent parts
// over black; a 24-bit BMP file for the composer. Empty when memory fails.
Bytes scaledFrame(const picture::Image& picture, int width, int height) {
    std::optional<picture::Image> scaled =
        picture::scaleImage(picture, width, height, picture::ScaleFilter::Halftone);
    if (!scaled) return {};
    if (scaled->hasCoverage()) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* pixel = scaled->row(y);
            const std::uint8_t* coverage = scaled->coverageRow(y);
            // Adding 127 before dividing by 255 rounds to the nearest value: 200 at coverage 128
            // becomes (25600 + 127) / 255 = 100. Coverage 0 gives black and 255 leaves the colour
            // unchanged. The three channels are treated alike, so their order does not matter.
            for (int x = 0; x < width; ++x, pixel += 3)
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<std::uint8_t>((pixel[c] * coverage[x] + 127) / 255);
        }
        // The coverage is now part of the colours, and a 24-bit BMP has no channel to carry it.
        scaled->dropCoverage();
    }
    return picture::encodeBmp24(*scaled);
}

std::string sizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

CommandHelp help() {
    CommandHelp text;
    text.usage = {"assemble [options] FRAME... -o OUTPUT.gif"};
    text.paragraphs = {
        "Makes the pictures FRAME... (" + picture::formatNames(" or ") +
            "), in the order given, the frames of one animated GIF. Without options the file is what "
            "Vantrel's save command writes: looping endlessly, 10/100 s on every frame but the last, 0 on "
            "the last, each frame with a palette of its own 256 most frequent colours. A frame that cannot "
            "be read is reported and left out. FRAME '-' is standard input.",
        "A logical screen larger than a frame (--width, --height) has the frame in its middle. A frame of "
        "another size than the first is kept as it is, or, as --frame-sizes says, refused (nothing is "
        "written) or scaled to the first's size.",
    };
    // Must stay in step with the returns of runAssemble, where a skipped frame gives 1 even though
    // the file was written.
    text.exitStatus =
        "0 when every frame was added and the file written; 1 when a frame was left out or the file could "
        "not be written (no setting fitting --max-size: nothing is written); 2 for a usage error.";
    text.examples = {
        {"assemble frames/*.bmp -o animation.gif", "the frames as the save command assembles them"},
        {"assemble --delay 5 --no-loop a.png b.png c.png -o once.gif", "three frames, played once, faster"},
    };
    return text;
}

int runAssemble(std::span<const std::string_view> argv) {
    const ParseOutcome parsed = parser().parse(argv);
    if (!parsed.ok()) return usageError(kName, parsed.error);
    const ParsedArgs& args = parsed.args;
    // Answered ahead of the checks on frames and output, so that asking for help alone is not
    // refused for lacking them.
    if (const std::optional<int> status = answerHelpOrVersion(args, kAssembleCommand)) return *status;

    GifSettings settings;
    if (std::string error = applyGifOptions(args, settings); !error.empty()) {
        return usageError(kName, error);
    }
    const std::vector<std::string_view>& frames = args.operands();
    if (frames.empty()) return usageError(kName, "no frames given");
    const OutputOutcome output = outputTarget(args);
    if (!output.ok()) return usageError(kName, output.error);
    if (const std::optional<std::string> refusal = refuseTerminalOutput(output.target))
        return usageError(kName, *refusal);
    // The first read takes standard input to its end, so a second "-" would find nothing left.
    if (std::count(frames.begin(), frames.end(), kStandardInput) > 1)
        return usageError(kName, "standard input ('-') can be read once");
    // Each operand is compared with the output before any work starts, because an output that is
    // also a frame would be written over its own source.
    for (const std::string_view frame : frames)
        if (sameFile(output.target, frame)) return usageError(kName, sameFileMessage(output.target, frame));

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);
    enum class OtherSizes { Keep, Refuse, Scale } otherSizes = OtherSizes::Keep;
    // "keep" passes all the tests and leaves the default in place; any other unknown word is a
    // usage error, still ahead of the first frame.
    if (const std::optional<std::string_view> how = args.value("frame-sizes")) {
        if (*how == "refuse")
            otherSizes = OtherSizes::Refuse;
        else if (*how == "scale")
            otherSizes = OtherSizes::Scale;
        else if (*how != "keep")
            return usageError(kName,
                              "--frame-sizes takes keep, refuse or scale, not '" + std::string(*how) + "'");
    }
    // Reading the field as unsigned 16 bits gives sizes above 32767 their full value where a
    // signed field would hold them as negative: -25536 becomes 40000. Zero means that no size was
    // set.
    const int screenWidth = static_cast<std::uint16_t>(settings.animation.Width);
    const int screenHeight = static_cast<std::uint16_t>(settings.animation.Depth);
    // A frame's size is needed before it is added only to place it in the middle of a larger
    // screen, or to scale it; the frames are read for it then.
    const bool readAhead = otherSizes == OtherSizes::Scale || screenWidth != 0 || screenHeight != 0;
    std::optional<std::pair<int, int>> firstSize;  // of the first frame added

    // The save command's assembly, entry for entry; a frame that fails is reported and
    // left out.
    gif::GifMaker maker;
    std::size_t added = 0;
    std::vector<std::size_t> addedFrames;  // the operand of each frame added
    avatar::composeAnimation(
        maker, settings, frames.size(), [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
            // The callback's index starts at 1, which suits the progress display, so the operand
            // is one place lower.
            const std::string_view operand = frames[i - 1];
            const std::string_view file = shownInput(operand);
            console.progress("frame", i, frames.size(), file);
            bool ok = false;
            if (!readAhead) {
                ok = gif.AddFrame(frame, readablePath(operand));
            } else {
                ReadFrame read = readFrame(operand);
                // The composer's entry is const, so the offsets are set on a copy and its other
                // settings carry over.
                gif::FrameInfo placed = frame;
                Bytes scaled;
                if (read.picture) {
                    std::pair size(read.picture->width(), read.picture->height());
                    // The size comes from the first picture that decodes, so an unreadable file at
                    // the front does not leave the later frames without a reference.
                    if (!firstSize) firstSize = size;
                    if (otherSizes == OtherSizes::Scale && size != *firstSize) {
                        scaled = scaledFrame(*read.picture, firstSize->first, firstSize->second);
                        // The centring below must use the size the frame has after scaling.
                        size = *firstSize;
                    }
                    // A side without a set size falls back to the first frame's. With --width 200
                    // alone and a first frame of 120 x 90, the screen counts as 200 x 90, so that
                    // frame gets Left = 40 and keeps its Top. A later frame of 100 x 80 gets Left
                    // = 50 and Top = 5.
                    const int screenW = screenWidth != 0 ? screenWidth : firstSize->first;
                    const int screenH = screenHeight != 0 ? screenHeight : firstSize->second;
                    // A frame as wide as the screen or wider keeps the offset it came with, so no
                    // negative offset is computed.
                    if (screenW > size.first)
                        placed.Left = static_cast<std::int16_t>((screenW - size.first) / 2);
                    if (screenH > size.second)
                        placed.Top = static_cast<std::int16_t>((screenH - size.second) / 2);
                }
                // The file again where it can be, so a picture reads as ever;
                // standard input, or a scaled frame, as the bytes at hand.
                if (!scaled.empty())
                    ok = gif.AddFrame(placed, std::nullopt, ByteView(scaled));
                else if (operand == kStandardInput && !read.failure)
                    ok = gif.AddFrame(placed, std::nullopt, read.file.bytes());
                else
                    ok = gif.AddFrame(placed, readablePath(operand));
            }
            if (ok) {
                ++added;
                // Links a position among the composed frames to its operand. If the second of
                // three operands fails, the list is 0, 2, and composed frame 1 is the third
                // operand.
                addedFrames.push_back(i - 1);
            } else {
                // The composer may have no error to report, in which case the frame is still
                // named, with an empty message.
                const io::Error* why = gif.lastError();
                console.error(file, why ? io::englishText(*why) : std::string());
                // The composer's text ends its line, as ever; why the
                // picture did not decode follows on a line of its own.
                if (const auto cause = gif.lastDecodeCause()) console.error(file, picture::describe(*cause));
            }
        });

    // Frames of another size than the first would sit in its corner, or stick out of it.
    const gif::ComposerState* state = otherSizes == OtherSizes::Refuse ? maker.state() : nullptr;
    // The state is fetched for "refuse" alone and is null otherwise, so the other modes skip the
    // comparison. Skipped frames are not in it and cannot cause a refusal.
    if (state && !state->frames.empty()) {
        const gif::PaletteImage& firstImage = state->frames.front().image;
        for (std::size_t k = 1; k < state->frames.size(); ++k) {
            const gif::PaletteImage& image = state->frames[k].image;
            if (image.width == firstImage.width && image.height == firstImage.height) continue;
            // The index k counts composed frames, so it goes through addedFrames to name the right
            // operand; frames[k] would be wrong after a skipped frame.
            console.error(shownInput(frames[addedFrames[k]]),
                          sizeText(image.width, image.height) + ", but the first frame (" +
                              escapedName(shownInput(frames[addedFrames[0]])) + ") is " +
                              sizeText(firstImage.width, firstImage.height) +
                              "; nothing is written (--frame-sizes scale scales it to that size)");
            // Returns at the first frame that differs, before writeOutput is reached; further
            // mismatches are not listed.
            return kExitFailure;
        }
    }

    const std::optional<std::string_view> target = writeOutput(maker, output.target, console);
    if (!target) return kExitFailure;
    console.finish(std::to_string(added) + (added == 1 ? " frame" : " frames") + " written to " +
                   std::string(*target));
    // A written file is not enough for success: with two of three frames added, the GIF exists and
    // the status is still a failure, so that scripts notice the gap.
    return added == frames.size() ? kExitSuccess : kExitFailure;
}

}  // namespace

// The parser is handed over as a function, so its option table is not built until something first
// asks for it.
const Subcommand kAssembleCommand{kName, "make picture files the frames of one animated GIF", runAssemble,
                                  parser, help};

}  // namespace vantrel::cli
