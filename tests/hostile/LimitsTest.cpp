// vantrel-cli make under the limits of its process, each run a child whose address space
// (RLIMIT_AS) or descriptors (RLIMIT_NOFILE) are capped: it never aborts, says why a
// picture or the run failed (memory as memory, not as a damaged file), and writes no GIF
// without its picture or with part of its artwork missing. And the artwork of a run, read while the process is out of descriptors,
// is a failure of the run, never missing artwork.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ProcessMemory.h"
#include "TestFiles.h"
#include "avatar/ArtworkFiles.h"
#include "avatar/Places.h"
#include "cli/CliHarness.h"
#include "io/ErrorText.h"
#include "io/SystemError.h"
#include "picture/decoders/HeifWriter.h"
#include "picture/decoders/JpegWriter.h"

namespace vantrel::hostile {
namespace {

namespace fs = std::filesystem;
namespace pt = picture::testing;
using clitest::Bytes;
using clitest::kCliPath;

constexpr rlim_t kMiB = rlim_t{1} << 20;

struct LimitedRun {
    int status = -1;     // the exit status; -1 when a signal ended it
    int signal = 0;      // the signal that ended it
    std::string err;     // standard error
};

// Runs vantrel-cli with `args` in a child that holds only its standard streams (standard
// input and output from /dev/null, standard error to a file in `scratch`) and whose
// `resource` is capped at `limit`.
LimitedRun runLimited(const std::vector<std::string>& args, int resource, rlim_t limit, const fs::path& scratch) {
    const std::string errPath = (scratch / "stderr").string();
    std::vector<std::string> words{kCliPath.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null < 0 || err < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
        ::close_range(3, ~0U, 0);
        const rlimit capped{limit, limit};
        if (::setrlimit(resource, &capped) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    LimitedRun run;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    const Bytes err = clitest::readFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

class LimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three pictures, eight files of each, and the GIF a make without limits writes of each.
        fs::create_directories(m_dir / "in");
        for (int n = 0; n < 3; ++n) {
            const Bytes picture = clitest::makeBmp24(300 + 40 * n, 200, [n](int x, int y) {
                return clitest::Rgb{static_cast<std::uint8_t>(x + 60 * n), static_cast<std::uint8_t>(y * 2),
                                    static_cast<std::uint8_t>((x ^ y) + n)};
            });
            const fs::path first = m_dir / ("p" + std::to_string(n) + ".bmp");
            clitest::writeFile(first, picture);
            const clitest::RunResult made = clitest::runCli({"make", "-q", first.string(), "-o", (m_dir / "ref.gif").string()});
            ASSERT_EQ(made.status, 0) << made.err;
            const Bytes reference = clitest::readFile(m_dir / "ref.gif");
            for (int copy = 0; copy < 8; ++copy) {
                const std::string name = "p" + std::to_string(n) + "-" + std::to_string(copy);
                clitest::writeFile(m_dir / "in" / (name + ".bmp"), picture);
                m_references[name] = reference;
                m_pictures.push_back((m_dir / "in" / (name + ".bmp")).string());
            }
        }
    }

    std::vector<std::string> batch() const {
        std::vector<std::string> args{"make", "-q"};
        args.insert(args.end(), m_pictures.begin(), m_pictures.end());
        args.insert(args.end(), {"--output-dir", (m_dir / "out").string(), "-j", "8"});
        return args;
    }

    // What every run under a limit keeps to, whatever the limit left it able to do: it
    // ends by itself (status 0 or 1), every GIF it wrote is its picture's whole avatar, and
    // a picture without its GIF is named with a reason.
    void expectSoundEnd(const LimitedRun& run) {
        EXPECT_EQ(run.signal, 0) << run.err;
        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << "\n" << run.err;
        EXPECT_EQ(run.err.find("terminate"), std::string::npos) << run.err;
        for (const auto& [name, reference] : m_references) {
            const fs::path gif = m_dir / "out" / (name + ".gif");
            if (fs::exists(gif)) {
                EXPECT_TRUE(clitest::readFile(gif) == reference) << name << ".gif is not its picture's avatar";
            } else {
                EXPECT_NE(run.status, 0) << name;
                // Named by its picture, or by its GIF when the memory failed in writing it.
                const bool reported = run.err.find(name + ".bmp: ") != std::string::npos ||
                                      run.err.find(name + ".gif: ") != std::string::npos;
                EXPECT_TRUE(reported) << name << " is not reported:\n" << run.err;
            }
        }
        // Artwork is never taken to be missing for a passing failure.
        EXPECT_EQ(run.err.find("has a plain background"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("have no badge"), std::string::npos) << run.err;
        std::error_code ignored;
        fs::remove_all(m_dir / "out", ignored);
    }

    const testfiles::ScratchFolder m_scratch{"vantrel-limits"};
    const fs::path m_dir = m_scratch.path();
    std::map<std::string, Bytes> m_references;
    std::vector<std::string> m_pictures;
};

TEST_F(LimitsTest, ABatchInASmallAddressSpaceEndsSoundly) {
    if (!addressSpaceCapWorks()) GTEST_SKIP() << "the address space cannot be capped in sanitizer builds";
    // From too little for the first avatar to enough for all of them side by side.
    for (const rlim_t megabytes : {18, 22, 28, 40, 64, 200}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        expectSoundEnd(runLimited(batch(), RLIMIT_AS, megabytes * kMiB, m_dir));
    }
    // With room for the program and a few avatars, the batch takes fewer jobs and makes all.
    const LimitedRun roomy = runLimited(batch(), RLIMIT_AS, 64 * kMiB, m_dir);
    EXPECT_EQ(roomy.status, 0) << roomy.err;
}

TEST_F(LimitsTest, ABatchWithFewDescriptorsMakesEveryAvatar) {
    // Standard input, output and error, and one or a few more. In sanitizer builds a few
    // more: their run-time needs two of its own at any moment (it reads memory through a
    // pipe), and says an object is damaged when it cannot have them.
    const std::vector<rlim_t> limits =
        addressSpaceCapWorks() ? std::vector<rlim_t>{4, 5, 8} : std::vector<rlim_t>{8, 9, 10};
    for (const rlim_t descriptors : limits) {
        SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
        const LimitedRun run = runLimited(batch(), RLIMIT_NOFILE, descriptors, m_dir);
        EXPECT_EQ(run.status, 0) << run.err;
        expectSoundEnd(run);
    }
}

TEST_F(LimitsTest, ACropThatNeedsTheWholePictureBeyondMemoryMakesNoGif) {
    if (!addressSpaceCapWorks()) GTEST_SKIP() << "the address space cannot be capped in sanitizer builds";
    // 32 megapixels: 96 MiB decoded whole, an eighth of each side for the avatar's place.
    const fs::path photo = m_dir / "large.jpg";
    pt::JpegOptions large;
    large.width = 8192;
    large.height = 4096;
    clitest::writeFile(photo, pt::writeJpeg(large));
    const fs::path gif = m_dir / "large.gif";
    const rlim_t cap = 64 * kMiB;
    const LimitedRun stretched = runLimited({"make", "-q", photo.string(), "-o", gif.string()}, RLIMIT_AS, cap, m_dir);
    EXPECT_EQ(stretched.status, 0) << stretched.err;
    EXPECT_TRUE(fs::exists(gif));
    fs::remove(gif);
    // One pixel of it, stretched over the place, needs the whole picture.
    const LimitedRun cropped = runLimited({"make", "-q", photo.string(), "--crop", "0,0,1", "-o", gif.string()},
                                          RLIMIT_AS, cap, m_dir);
    EXPECT_EQ(cropped.status, 1) << cropped.err;
    EXPECT_NE(cropped.err.find("large.jpg: not enough memory for the picture"), std::string::npos) << cropped.err;
    EXPECT_FALSE(fs::exists(gif));
}

TEST_F(LimitsTest, AnAvifThatDoesNotFitTheAddressSpaceIsOutOfMemoryNotDamaged) {
    if (!addressSpaceCapWorks()) GTEST_SKIP() << "the address space cannot be capped in sanitizer builds";
    if (const std::string missing = pt::heifEncoderMissing(pt::HeifCodec::Av1); !missing.empty())
        GTEST_SKIP() << missing;
    // About 80 MiB to decode; libheif and its decoders load in less than the cap.
    const fs::path avif = m_dir / "square.avif";
    pt::HeifOptions square;
    square.codec = pt::HeifCodec::Av1;
    square.width = 2048;
    square.height = 2048;
    clitest::writeFile(avif, pt::writeHeif(square));
    const fs::path gif = m_dir / "square.gif";
    const LimitedRun small = runLimited({"make", "-q", avif.string(), "-o", gif.string()}, RLIMIT_AS, 64 * kMiB, m_dir);
    EXPECT_EQ(small.status, 1) << small.err;
    EXPECT_NE(small.err.find("square.avif: not enough memory for the picture"), std::string::npos) << small.err;
    EXPECT_FALSE(fs::exists(gif));
    const LimitedRun roomy = runLimited({"make", "-q", avif.string(), "-o", gif.string()}, RLIMIT_AS, 400 * kMiB, m_dir);
    EXPECT_EQ(roomy.status, 0) << roomy.err;
}

// In a child with no descriptor to spare, the artwork cannot be read now: the run is to
// stop with that reason, and nothing is reported missing.
TEST(ArtworkLimits, ArtworkThatCannotBeReadForWantOfDescriptorsIsNoMissingArtwork) {
    const std::string folder = avatar::artworkFolder(VANTREL_OUT_DIR);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int reported = 0;
        avatar::ArtworkFiles artwork(folder, [&](const avatar::MissingArtwork&) { ++reported; });
        // An error with one beneath it made once while there are descriptors: the undefined
        // behaviour sanitizer opens a pipe the first time it checks an object's type, and
        // takes the object for a bad one when it cannot.
        const io::Error warm = io::Error(io::Cause::Unknown).because(io::Error::system(EMFILE));
        // Every descriptor up to the limit taken, so the next open fails with EMFILE.
        const rlimit few{64, 64};
        ::setrlimit(RLIMIT_NOFILE, &few);
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        const io::Failure failure = artwork.load();
        const bool right = failure && failure->reason() &&
                           io::englishText(*failure->reason()) == io::systemErrorText(EMFILE) &&
                           reported == 0 && !artwork.anyMissing() &&
                           artwork.bytes(failure->subject()).empty();
        ::_exit(right ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // With its descriptors, the same artwork loads whole.
    int reported = 0;
    avatar::ArtworkFiles artwork(folder, [&](const avatar::MissingArtwork&) { ++reported; });
    EXPECT_FALSE(artwork.load().has_value());
    EXPECT_EQ(reported, 0);
}

}  // namespace
}  // namespace vantrel::hostile
