#include "cli/Make.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "avatar/Animation.h"
#include "avatar/FrameScript.h"
#include "cli/ArgParser.h"
#include "cli/Console.h"
#include "cli/GifOptions.h"
#include "cli/Output.h"
#include "gif/FileIo.h"
#include "gif/GifMaker.h"
#include "picture/Canvas.h"
#include "picture/Decode.h"
#include "vantrel/Version.h"

namespace vantrel::cli {

namespace {

constexpr std::string_view kName = "make";

const ArgParser& parser() {
    static const ArgParser instance = [] {
        std::vector<OptionSpec> options{
            {"output", 'o', OptionValue::Required, "FILE", "the GIF file to write; '-' is standard output"},
            {"frames-dir", 0, OptionValue::Required, "DIR",
             "also write the frames to DIR as 1.bmp ... 30.bmp (DIR must exist)"},
        };
        // Of the composer's options only those that keep the frames as they are drawn.
        for (const OptionSpec& spec : gifOptionSpecs())
            if (spec.longName == "dither" || spec.longName == "interlace") options.push_back(spec);
        options.push_back({"quiet", 'q', OptionValue::None, {}, "no progress line"});
        options.push_back({"help", 'h', OptionValue::None, {}, "show this help and exit"});
        options.push_back({"version", 0, OptionValue::None, {}, "show the version and exit"});
        return ArgParser(std::move(options));
    }();
    return instance;
}

void printHelp() {
    std::string text =
        "Usage: vantrel-cli make [options] AVATAR -o OUTPUT.gif\n"
        "\n"
        "Makes the picture AVATAR (BMP, JPEG, PNG, GIF, icon, cursor or PCX) a looping\n"
        "144 x 144 animated GIF avatar, exactly as Vantrel's save command does: thirty\n"
        "frames, each a background frame of the artwork in the program folder's img/ with\n"
        "the picture stretched over it (a one-pixel ring of the frame shows round it) and a\n"
        "badge over its upper right corner; 10/100 s per frame, 0 on the last. Nothing but\n"
        "OUTPUT is written unless --frames-dir is given.\n"
        "\n"
        "Options:\n";
    text += parser().optionHelp();
    text +=
        "\n"
        "Exit status: 0 when everything was drawn and written; 1 when AVATAR cannot be read\n"
        "as a picture (nothing is written then), a piece of artwork is missing (the frames\n"
        "are made without it) or a file could not be written; 2 for a usage error.\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The folder that holds this program, without a trailing "/"; the artwork is under it.
std::optional<std::string> programFolder() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return std::nullopt;
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    path.resize(slash);
    return path;
}

// The frames on a picture::Canvas set up as the window's drawing panel. Artwork that
// cannot be read is reported and drawn as the window draws it: a missing background frame
// leaves the button-face colour, a missing badge no badge.
class CanvasSteps final : public avatar::FrameSteps {
public:
    CanvasSteps(std::string programFolder, picture::Picture& avatar, Console& console)
        : m_folder(std::move(programFolder)), m_avatar(avatar), m_console(console) {
        m_canvas.setBackColor(avatar::kPanelBackColor);
        m_canvas.setBackgroundMode(picture::BackgroundMode::Tiled);
    }

    void erase() override { m_canvas.erase(); }
    void setBackgroundFrame(int frame) override {
        const std::string path = avatar::backgroundFramePath(m_folder, frame);
        const Bytes bytes = readArtwork(path, "frame " + std::to_string(frame) + " has a plain background");
        m_canvas.setBackgroundPicture(bytes);
        if (!bytes.empty() && m_canvas.backgroundPicture().empty())
            missing(path, "not a picture", "frame " + std::to_string(frame) + " has a plain background");
    }
    void drawAvatar(const picture::Rect& place) override {
        m_canvas.drawPicture(m_avatar, place.left, place.top, place.width, place.height,
                             picture::CopyMode::Copy);
    }
    void drawBadge(int badge, const picture::Rect& place) override {
        const std::optional<picture::Image>& picture = badgePicture(badge);
        if (picture)
            m_canvas.drawPicture(*picture, place.left, place.top, place.width, place.height,
                                 picture::CopyMode::Copy);
    }
    void keepFrame(int) override { m_frames.push_back(m_canvas.snapshot()); }

    // The snapshots of frames 1..30, 24-bit BMP files.
    const std::vector<Bytes>& frames() const { return m_frames; }
    bool artworkComplete() const { return m_artworkComplete; }

private:
    // A badge is drawn on several frames; read, decode and report it once.
    const std::optional<picture::Image>& badgePicture(int badge) {
        const auto known = m_badges.find(badge);
        if (known != m_badges.end()) return known->second;
        const std::string path = avatar::badgePath(m_folder, badge);
        const std::string consequence = "its frames have no badge";
        std::optional<picture::Image> picture;
        if (const Bytes bytes = readArtwork(path, consequence); !bytes.empty()) {
            picture = picture::decodePicture(bytes);
            if (!picture) missing(path, "not a picture", consequence);
        }
        return m_badges.emplace(badge, std::move(picture)).first->second;
    }

    Bytes readArtwork(const std::string& path, const std::string& consequence) {
        gif::FileContents contents;
        std::string error;
        if (!gif::readPictureFile(path, contents, error)) {
            missing(path, error, consequence);
            return {};
        }
        const ByteView bytes = contents.bytes();
        if (bytes.empty()) missing(path, "empty file", consequence);
        return Bytes(bytes.begin(), bytes.end());
    }

    void missing(const std::string& path, const std::string& why, const std::string& consequence) {
        m_console.error(path, why + "; " + consequence);
        m_artworkComplete = false;
    }

    std::string m_folder;
    picture::Picture& m_avatar;
    Console& m_console;
    picture::Canvas m_canvas{avatar::kPanelSize, avatar::kPanelSize};
    std::map<int, std::optional<picture::Image>> m_badges;
    std::vector<Bytes> m_frames;
    bool m_artworkComplete = true;
};

// Writes the frames as DIR/1.bmp ... DIR/30.bmp; stops at the first that fails.
bool writeFrameFiles(const std::string& folder, const std::vector<Bytes>& frames, Console& console) {
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::string path = folder + "/" + avatar::frameFileName(static_cast<int>(i) + 1);
        std::string error;
        const bool written = gif::writeFileSafely(
            path, [&](gif::OutputSink& sink) { return sink.write(frames[i]); }, error);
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
    if (args.has("help")) {
        printHelp();
        return kExitSuccess;
    }
    if (args.has("version")) {
        std::printf("%s %s\n", std::string(kProgramName).c_str(), kVersion);
        return kExitSuccess;
    }
    const std::vector<std::string_view>& operands = args.operands();
    if (operands.empty()) return usageError(kName, "no avatar picture given");
    if (operands.size() > 1) return usageError(kName, "one avatar picture at a time");
    const std::optional<std::string_view> output = args.value("output");
    if (!output) return usageError(kName, "no output given (-o OUTPUT.gif, or -o - for standard output)");
    if (output->empty()) return usageError(kName, "the output name is empty");
    const std::optional<std::string_view> framesDir = args.value("frames-dir");
    if (framesDir && framesDir->empty()) return usageError(kName, "the frames folder name is empty");

    Console console(args.has("quiet") ? ProgressDisplay::Off : ProgressDisplay::Auto);
    const std::string avatarPath(operands.front());

    // Unlike the window, which saves frames without a picture it cannot decode, the batch
    // command has nothing to make then.
    std::optional<picture::Picture> avatar;
    {
        gif::FileContents contents;
        std::string error;
        if (!gif::readPictureFile(avatarPath, contents, error)) {
            console.error(avatarPath, error);
            return kExitFailure;
        }
        std::optional<picture::Image> image = picture::decodePicture(contents.bytes());
        if (!image) {
            console.error(avatarPath,
                          "not a picture that can be read (BMP, JPEG, PNG, GIF, icon, cursor, PCX)");
            return kExitFailure;
        }
        avatar.emplace(std::move(*image));
    }
    const std::optional<std::string> folder = programFolder();
    if (!folder) {
        console.error({}, "cannot find the program's folder, where the artwork is");
        return kExitFailure;
    }

    CanvasSteps steps(*folder, *avatar, console);
    avatar::renderFrames(steps);
    bool complete = steps.artworkComplete();
    if (framesDir && !writeFrameFiles(std::string(*framesDir), steps.frames(), console)) complete = false;

    avatar::AnimationSettings settings;
    settings.animation.Interlace = args.has("interlace");
    settings.frame.Dithering = args.has("dither");
    gif::GifMaker maker;
    const std::vector<Bytes>& frames = steps.frames();
    avatar::composeAnimation(maker, settings, frames.size(),
                             [&](gif::GifMaker& gif, const gif::FrameInfo& frame, std::size_t i) {
                                 console.progress("frame", i, frames.size(), {});
                                 if (!gif.AddFrame(frame, std::nullopt, ByteView(frames[i - 1]))) {
                                     console.error("frame " + std::to_string(i), gif.GetError());
                                     complete = false;
                                 }
                             });

    const std::string_view target = *output == kStandardOutput ? "standard output" : *output;
    std::string error;
    if (!writeAnimation(maker, *output, error)) {
        console.error(target, error);
        return kExitFailure;
    }
    console.finish(std::to_string(maker.frameCount()) + " frames written to " + std::string(target));
    return complete ? kExitSuccess : kExitFailure;
}

}  // namespace

const Subcommand kMakeCommand{kName, "make a picture a looping 144 x 144 GIF avatar, as the window does",
                              runMake};

}  // namespace vantrel::cli
