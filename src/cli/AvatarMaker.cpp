#include "cli/AvatarMaker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "avatar/FramesLock.h"
#include "avatar/MakeAvatar.h"
#include "avatar/Places.h"
#include "cli/Conventions.h"
#include "cli/Output.h"
#include "io/ErrorText.h"
#include "io/SafeWrite.h"
#include "io/SystemError.h"
#include "layout/ProgramFiles.h"
#include "picture/ProgramFolder.h"

namespace vantrel::cli {

namespace {

// What vantrel-cli adds to the avatar job: the frames folder made and locked once the picture
// decoded, the frames written into it, the memory budget held until they are drawn, and the
// progress.
class MakeHooks final : public avatar::AvatarHooks {
public:
    MakeHooks(const AvatarJob& job, const AvatarReport& report,
              const std::function<void(std::size_t, std::size_t)>& frameAdded, const PictureAdmission& admit)
        : m_job(job), m_report(report), m_frameAdded(frameAdded), m_admit(admit) {}

    void pictureRead(ByteView file) override {
        if (m_admit) m_grant = m_admit(file);
    }

    // Held from the first frame file until the animation is written, as the window's save
    // holds it on its work folder, so that a window saving into the same folder meanwhile
    // neither mixes its frames with these nor has them mixed into this one's. A folder
    // whose lock file cannot be made fails at its first frame below and says so.
    io::Failure beforeFrames() override {
        if (!m_job.framesDir) return std::nullopt;
        const std::string& folder = *m_job.framesDir;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!error && !std::filesystem::is_directory(folder, error))
            error = std::make_error_code(std::errc::not_a_directory);
        if (error)
            return io::Error(io::Cause::FramesFolderNotMade)
                .because(io::Error::system(error.value()))
                .about(folder);
        m_lock.emplace(folder);
        m_lock->take();
        return std::nullopt;
    }

    // The frames as DIR/1.bmp ... DIR/30.bmp; the first that fails stops them.
    void framesDrawn(std::span<const Bytes> frames) override {
        m_grant.reset();
        if (!m_job.framesDir) return;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const std::string path = *m_job.framesDir + "/" + files::frameFileName(static_cast<int>(i) + 1);
            if (io::Failure failed = io::writeFileSafely(path, frames[i])) {
                m_report(failed->about(path));
                m_framesWritten = false;
                return;
            }
        }
    }

    void composing(std::size_t frame, std::size_t count) override {
        if (m_frameAdded) m_frameAdded(frame, count);
    }

    bool framesWritten() const { return m_framesWritten; }

private:
    const AvatarJob& m_job;
    const AvatarReport& m_report;
    const std::function<void(std::size_t, std::size_t)>& m_frameAdded;
    const PictureAdmission& m_admit;
    std::optional<MemoryGrant> m_grant;
    std::optional<avatar::FramesLock> m_lock;
    bool m_framesWritten = true;
};

bool isSquareProblem(const io::Error& error) {
    return error.cause() == io::Cause::SquareTooSmall || error.cause() == io::Cause::SquareOutside;
}

// A picture that is no regular file because it is a folder, which a user may well have meant
// to be walked.
bool isFolder(const io::Error& error, std::string_view picture) {
    std::error_code ignored;
    return error.cause() == io::Cause::NotRegularFile && picture != kStandardInput &&
           std::filesystem::is_directory(std::filesystem::path(picture), ignored);
}

}  // namespace

std::optional<std::string> locateArtwork(Console& console) {
    const std::optional<std::string> program = programFolder();
    if (!program) {
        console.error({}, "cannot find the program's folder, where the artwork is");
        return std::nullopt;
    }
    std::string folder = avatar::artworkFolder(*program);
    const std::string img = folder + "/" + std::string(files::kArtworkFolder);
    struct stat info {};
    int problem = 0;
    if (::stat(img.c_str(), &info) != 0)
        problem = errno;
    else if (!S_ISDIR(info.st_mode))
        problem = ENOTDIR;
    else if (::access(img.c_str(), R_OK | X_OK) != 0)
        problem = errno;
    if (problem == 0) return folder;
    console.error(img, "the artwork is missing (" + io::systemErrorText(problem) + "); no avatar is made");
    return std::nullopt;
}

std::string missingArtworkText(const avatar::MissingArtwork& missing) {
    return io::englishText(missing.why) + "; " + io::englishText(missing.consequence);
}

AvatarOutcome makeAvatar(const MakeSettings& settings, const AvatarJob& job,
                         const avatar::ArtworkFiles& artwork, const AvatarReport& report,
                         const std::function<void(std::size_t i, std::size_t count)>& frameAdded,
                         io::FileContents& buffer, const PictureAdmission& admit) {
    MakeHooks hooks(job, report, frameAdded, admit);
    TargetOutput output(job.target, job.targetLinks);
    avatar::AvatarRequest request;
    // A regular file, as the window reads its picture; a stream only where the user asked for
    // one, "-". Unlike the window, which saves frames without a picture it cannot decode, the
    // batch command has nothing to make then.
    request.picture =
        avatar::PicturePath{readablePath(job.picture),
                            job.picture == kStandardInput ? io::Streams::ReadToEnd : io::Streams::Refuse,
                            std::string(shownInput(job.picture))};
    request.framing = settings.framing;
    request.settings = settings.gif;
    request.artwork = &artwork;
    request.badge = settings.badge;
    request.output = &output;
    request.hooks = &hooks;
    request.readBuffer = &buffer;
    io::Result<avatar::AvatarMade> made = avatar::makeAvatar(request);
    if (!made) {
        AvatarOutcome refused;
        if (isSquareProblem(made.error()))
            refused.usageProblem = made.error();
        else if (isFolder(made.error(), job.picture))
            report(io::Error(io::Cause::PictureIsFolder).about(made.error().subject()));
        else
            report(made.error());
        return refused;
    }
    const bool complete = !made->artworkMissing && hooks.framesWritten();
    return {complete ? Made::Complete : Made::Incomplete, made->frameCount, std::nullopt};
}

}  // namespace vantrel::cli
