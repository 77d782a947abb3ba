/*
 * Implements the make subcommand, which turns one picture into an avatar GIF or hands many to a
 * batch. runMake parses the words, answers help and version, reads the option values into one
 * MakeSettings and then decides between the two ways. A single picture goes through runSingle,
 * which loads the artwork and calls makeAvatar; otherwise a BatchRequest is filled and runBatch
 * takes over. Both ways share the same settings, and usage errors found in runMake end the run
 * before either starts.
 */
#include "cli/Make.h"

#include <optional>
#include <string>
#include <vector>

#include "avatar/ArtworkFiles.h"
#include "cli/ArgParser.h"
#include "cli/AvatarChoices.h"
#include "cli/AvatarMaker.h"
#include "cli/Batch.h"
#include "cli/Console.h"
#include "cli/Conventions.h"
#include "cli/GifOptions.h"
#include "cli/NamePattern.h"
#include "cli/Output.h"
#include "cli/Subcommand.h"
#include "io/ErrorText.h"
#include "layout/ProgramFiles.h"
#include "picture/Formats.h"

namespace vantrel::cli {

namespace {

// The word that findSubcommand matches is also the one given to usageError, so the hint in an
// error leads to this command's help.
constexpr std::string_view kName = "make";

// The help below speaks of thirty frames and of img/ in words.
static_assert(files::kFrameCount == 30 && files::kArtworkFolder == "img");

// The three help strings are put together at run time and are static, declared before the parser,
// so they exist when the table is built and outlive the parser whatever it keeps of them.
// Everything is built once, on the first call.
const ArgParser& parser() {
    static const std::string framesDirHelp = "also write the frames to DIR as " + files::frameFileName(1) +
                                             " ... " + files::frameFileName(files::kFrameCount) +
                                             " (made if missing)";
    static const std::string jobsHelp = "a batch: N avatars at a time, 1 to " +
                                        std::to_string(kMaxBatchJobs) + " (default: the processors at hand)";
    static const std::string nameHelp = "a batch: name each GIF DIR/PATTERN.gif, with " +
                                        std::string(NamePattern::kFields) +
                                        " (the file name without its extension, the extension, the folder's "
                                        "name, the place in the run; default {stem})";
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{
            outputOption(),
            {"frames-dir", 0, OptionValue::Required, "DIR", framesDirHelp},
            {"fit", 0, OptionValue::Required, "HOW",
             "stretch (the whole picture, the default) or crop (its centred square)", "stretch crop"},
            {"crop", 0, OptionValue::Required, "X,Y,SIZE",
             "crop this square of the upright picture, in its pixels"},
            {"output-dir", 0, OptionValue::Required, "DIR", "a batch: write DIR/NAME.gif for each picture"},
            {"from-list", 0, OptionValue::Required, "FILE",
             "a batch: also the paths listed in FILE, one a line ('-': standard input)"},
            {"from-list0", '0', OptionValue::Required, "FILE",
             "the same for a list of paths each ended by a NUL byte (find -print0)"},
            {"jobs", 'j', OptionValue::Required, "N", jobsHelp},
            {"name", 0, OptionValue::Required, "PATTERN", nameHelp},
            {"skip-existing",
             0,
             OptionValue::None,
             {},
             "a batch: leave a GIF that is already at DIR/NAME.gif, and its picture unmade"},
            {"recursive",
             'r',
             OptionValue::None,
             {},
             "a batch: a folder among the pictures gives the pictures under it"},
        };
        // Of the composer's options those that keep the frames as they are drawn.
        for (const OptionSpec& option : avatarChoiceSpecs()) options.push_back(option);
        // The Avatar set leaves out the general timing, size, loop and comment options. The
        // avatar's own --size and --delay belong to the avatar choices added before it.
        for (const OptionSpec& option : gifOptionSpecs(GifOptionsFor::Avatar)) options.push_back(option);
        return ArgParser(withCommonOptions(std::move(options)));
    }();
    return instance;
}

CommandHelp help() {
    CommandHelp text;
    // Each form begins with the command word, because usageLines splits it off at the first blank
    // and aligns the rest of the form behind it.
    text.usage = {"make [options] AVATAR -o OUTPUT.gif",
                  "make [options] [PICTURE...] [--from-list FILE | -0 FILE] --output-dir DIR"};
    // The format names come from the format table, so this text follows a change there. The
    // numbers and file names in words do not, and must be kept in step by hand, apart from the two
    // that the static_assert watches.
    text.paragraphs = {
        "Makes the picture AVATAR (" + picture::formatNames(" or ") +
            ") a looping 144 x 144 animated GIF avatar, exactly as Vantrel's save command does: thirty "
            "frames, each a background frame of the artwork in the program folder's img/ with the picture "
            "stretched over it (a one-pixel ring of the frame shows round it) and a badge over its upper "
            "right corner; 10/100 s per frame, 0 on the last. A JPEG is turned upright as its EXIF "
            "orientation asks. --fit crop stretches a square of the picture instead of all of it. Nothing "
            "but OUTPUT is written unless --frames-dir is given. AVATAR '-' is standard input.",
        "The avatar's own choices: --size N draws the artwork at N x N pixels, the ring, the picture's "
        "place and the badge in proportion, the picture scaled once from its file for that size; --delay "
        "CS shows each frame for CS hundredths of a second; --badge none leaves the badge out, --badge N "
        "shows badge N on every frame; --artwork DIR takes the background frames v1.bmp, v2.bmp ... and "
        "badges u1.bmp ... of DIR instead of the program's, checked before anything is written: as many "
        "frames as it holds, all square and of one size, which is the avatar's. With none of them, or "
        "with --size 144 --delay 10 --badge cycle, the avatar is the window's classic one, byte for byte.",
        "A batch makes many: DIR/NAME.gif for each PICTURE and each path listed in FILE, NAME being the "
        "picture's file name without its extension, each file byte for byte what a single make with the "
        "same options writes; the artwork is read once. The list is read to its end first, one path a "
        "line (--from-list) or each ended by a NUL byte (-0, --from-list0, as find -print0 writes them). "
        "A picture that cannot be read, whose NAME is '.' or '..', whose GIF or frames would be written "
        "over a picture of the run, or whose NAME an earlier picture of the run made, is reported and "
        "skipped. A link or pipe at DIR/NAME.gif is replaced, not written through. --frames-dir DIR puts "
        "each picture's frames in DIR/NAME/. A progress line shows on a terminal.",
    };
    // commandHelpText puts "Exit status: " before this text, which therefore starts in the middle
    // of a sentence.
    text.exitStatus =
        "0 when everything was drawn and written; 1 when a picture cannot be read (nothing is written "
        "for it), the artwork folder is missing (nothing is written), a piece of artwork is missing (the "
        "frames are made without it), a file could not be written or no setting fits --max-size (nothing "
        "is written); 2 for a usage error.";
    // The command lines here start with the command word and not the program name, which
    // commandHelpText adds.
    text.examples = {
        {"make photo.jpg -o avatar.gif", "the window's avatar of photo.jpg"},
        {"make --fit crop --quality high --optimize photo.jpg -o avatar.gif",
         "the picture's centred square, in high quality, compact"},
        {"make --size 256 --delay 5 --badge none photo.jpg -o avatar.gif",
         "a 256 x 256 avatar at twice the speed, without the badge"},
        {"make --artwork my-frames photo.jpg -o avatar.gif", "the frames and badges of my-frames/"},
        {"make photos/*.jpg --output-dir avatars", "an avatar of every picture, avatars/NAME.gif"},
        {"make -0 - --output-dir avatars < list", "the pictures a find -print0 listed"},
    };
    return text;
}

// Makes one avatar. It relies on runMake having checked that there is exactly one operand. The
// output is checked first, and only then is the artwork loaded, so a refused output costs no work
// and leaves nothing behind.
int runSingle(const ParsedArgs& args, const MakeSettings& settings,
              std::optional<std::string_view> framesDir) {
    const std::vector<std::string_view>& operands = args.operands();
    const OutputOutcome output = outputTarget(args);
    if (!output.ok()) return usageError(kName, output.error);
    if (const std::optional<std::string> refusal = refuseTerminalOutput(output.target))
        return usageError(kName, *refusal);
    const std::string_view picture = operands.front();
    if (sameFile(output.target, picture)) return usageError(kName, sameFileMessage(output.target, picture));

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);
    // loadChosenArtwork receives this by reference and can set the status to leave with; failure
    // is what is returned if it gives no artwork and leaves the value alone.
    int status = kExitFailure;
    const std::unique_ptr<avatar::ArtworkFiles> artwork = loadChosenArtwork(
        settings, console,
        [&](const avatar::MissingArtwork& missing) {
            // Called for a missing piece of artwork: it is reported on a line of its own, and
            // loading can still give artwork to work with.
            console.error(missing.path, missingArtworkText(missing));
        },
        status);
    if (!artwork) return status;

    AvatarJob job{picture, output.target, {}};
    if (framesDir) job.framesDir = std::string(*framesDir);
    io::FileContents buffer;
    // makeAvatar prints nothing through this console itself: errors and progress come back through
    // the two callbacks. The progress line has no name to show, hence the empty last argument.
    const AvatarOutcome outcome = makeAvatar(
        settings, job, *artwork, [&](const io::Error& error) { console.error(error); },
        [&](std::size_t i, std::size_t count) { console.progress("frame", i, count, {}); }, buffer);
    // Some option values can be judged only during the work. Such a problem is looked at before
    // the failure below, so that it ends with status 2 and the hint to the help, not with 1.
    if (outcome.usageProblem) return usageError(kName, io::englishText(*outcome.usageProblem));
    if (outcome.made == Made::Failed) return kExitFailure;
    console.finish(std::to_string(outcome.frames) + " frames written to " +
                   std::string(shownOutput(output.target)));
    // Anything short of Complete gives 1 although the final line has been shown, so a script can
    // tell an avatar with something left out from a whole one.
    return outcome.made == Made::Complete ? kExitSuccess : kExitFailure;
}

int runMake(std::span<const std::string_view> argv) {
    const ParseOutcome parsed = parser().parse(argv);
    if (!parsed.ok()) return usageError(kName, parsed.error);
    const ParsedArgs& args = parsed.args;
    // Answered before any value is checked, so make --help works without a picture or an output.
    if (const std::optional<int> status = answerHelpOrVersion(args, kMakeCommand)) return *status;
    const std::vector<std::string_view>& operands = args.operands();
    const std::optional<std::string_view> outputDir = args.value("output-dir");
    if (args.has("from-list") && args.has("from-list0"))
        return usageError(kName, "--from-list and --from-list0 exclude each other");
    // At most one list option is left by now, so this flag picks both the option to read and,
    // further down, how its paths are separated.
    const bool nulList = args.has("from-list0");
    const std::optional<std::string_view> list = args.value(nulList ? "from-list0" : "from-list");
    // Any option that has a meaning only in a batch makes the run one, even without --output-dir.
    // So make -j 2 photo.jpg -o a.gif is refused below for lacking --output-dir, where otherwise
    // -j would be ignored without a word.
    const bool batch = outputDir || list || args.has("jobs") || args.has("name") ||
                       args.has("skip-existing") || args.has("recursive");
    // The options' values are read before the operands are counted, so that a value left out
    // (`-j photo.jpg`, which takes the picture as the number) is named as such.
    std::uint32_t jobs = 0;
    // Without --jobs the count stays 0, which cannot be typed since the lowest number accepted is
    // 1; 0 therefore tells the batch that none was given.
    if (const std::optional<std::string_view> text = args.value("jobs")) {
        const NumberOutcome number = parseWholeNumber("jobs", *text, 1, kMaxBatchJobs);
        if (!number.ok()) return usageError(kName, number.error);
        jobs = number.value;
    }
    const std::optional<std::string_view> framesDir = args.value("frames-dir");
    if (framesDir && framesDir->empty()) return usageError(kName, "the frames folder name is empty");
    // The composer's options as they are given, whole: the avatar job adds what keeps the
    // artwork's colours.
    MakeSettings settings;
    // An empty text means success here and in the next step. The first problem ends the run, so of
    // several wrong values only one is reported.
    if (std::string error = applyGifOptions(args, settings.gif); !error.empty())
        return usageError(kName, error);
    if (std::string error = applyAvatarChoices(args, settings); !error.empty())
        return usageError(kName, error);
    NamePattern names;
    // Without --name the pattern made by default stands. parse gives either a pattern or the
    // reason in error.
    if (const std::optional<std::string_view> text = args.value("name")) {
        std::string error;
        std::optional<NamePattern> pattern = NamePattern::parse(*text, error);
        if (!pattern) return usageError(kName, error);
        names = std::move(*pattern);
    }
    avatar::Framing& framing = settings.framing;
    // The word stretch changes nothing, as it is the default; the branch is there only to tell it
    // from an unknown word.
    if (const std::optional<std::string_view> how = args.value("fit")) {
        if (*how == "crop") {
            framing.fit = avatar::Fit::Crop;
        } else if (*how != "stretch") {
            return usageError(kName, "--fit takes stretch or crop, not '" + std::string(*how) + "'");
        }
    }
    if (const std::optional<std::string_view> text = args.value("crop")) {
        // The fit is also Stretch when --fit is absent, so has("fit") is needed to tell the two
        // apart: --crop 0,0,100 alone is accepted, and so is --fit crop with it, but --fit stretch
        // with it is refused.
        if (args.has("fit") && framing.fit == avatar::Fit::Stretch)
            return usageError(kName, "--crop names a square, which --fit stretch does not use");
        // Only the form of the text can be judged here, since the picture has not been read and
        // its size is unknown.
        framing.square = avatar::parseSquare(*text);
        if (!framing.square)
            return usageError(kName,
                              "--crop takes X,Y,SIZE in whole pixels, not '" + std::string(*text) + "'");
        // A named square implies cropping, so --crop needs no --fit crop beside it.
        framing.fit = avatar::Fit::Crop;
    }
    // A list can stand in for the operands. Whether it holds any path is not known yet, as it has
    // not been read.
    if (operands.empty() && !list) return usageError(kName, "no avatar picture given");
    if (operands.size() > 1 && !batch)
        return usageError(kName, "one avatar picture at a time, unless --output-dir DIR is given");
    // Without a batch there is no list either, so the two checks above leave exactly one operand
    // for runSingle.
    if (!batch) return runSingle(args, settings, framesDir);

    // Reached when another batch option made this a batch. From here to the request come the
    // checks that concern batches alone.
    if (!outputDir)
        return usageError(
            kName, "a batch (--from-list, -0, -j, --name, --skip-existing, -r) writes into --output-dir DIR");
    if (outputDir->empty()) return usageError(kName, "the output folder name is empty");
    if (args.has("output")) return usageError(kName, "-o and --output-dir exclude each other");
    if (list && list->empty()) return usageError(kName, "the list name is empty");
    const ListSeparator separator = nulList ? ListSeparator::Nul : ListSeparator::Line;
    // The values are matched by position, so their order has to follow BatchRequest. The settings
    // set by name below are easier to move.
    BatchRequest request{settings, operands,          list, separator, *outputDir, framesDir,
                         jobs,     args.has("quiet"), {}};
    request.names = std::move(names);
    request.skipExisting = args.has("skip-existing");
    request.recursive = args.has("recursive");
    // Each GIF is named after its picture, and "-" has no name to give. As the value of
    // --from-list it is fine, because there standard input supplies paths and not a picture. The
    // check comes before runBatch, so one such operand stops the whole run with nothing written.
    for (const std::string_view picture : operands)
        if (picture == kStandardInput)
            return usageError(
                kName, "a batch reads no picture from standard input (it has no name); use --from-list -");
    return runBatch(request);
}

}  // namespace

// The record through which the help and the command lookup reach this file: name and summary for
// the overview, then the functions that run the command, give its parser and describe it. The last
// two are called only when needed, so listing the commands does not build the option table.
const Subcommand kMakeCommand{kName, "make a picture a looping GIF avatar, as the window does", runMake,
                              parser, help};

}  // namespace vantrel::cli
