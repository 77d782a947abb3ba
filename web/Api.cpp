// The C interface of web/vantrel.h over the avatar job and the avatar's own rules (its fit's
// arithmetic, its save name), so that the page follows the window's.
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "avatar/ArtworkFiles.h"
#include "avatar/Fit.h"
#include "avatar/FrameScript.h"
#include "avatar/MakeAvatar.h"
#include "avatar/SaveName.h"
#include "io/ErrorText.h"
#include "layout/AvatarSize.h"
#include "picture/Canvas.h"
#include "picture/Formats.h"
#include "picture/PictureRead.h"
#include "web/AvatarJob.h"
#include "web/vantrel.h"

using namespace vantrel;

// Turns the C calls into calls of the avatar job and the panel's canvas, and hands outcomes back
// as heap objects the caller releases. An artwork is opened first and passed to both drawing
// calls, which refuse a null or unreadable one and check the options before any work. The avatar
// is made from the picture file's bytes, while the panel draws from a picture decoded earlier and
// kept open. Errors and bytes share one result type, and a null result stands for memory having
// run out.
struct vantrel_result {
    int error = VANTREL_OK;
    std::string reason;
    Bytes bytes;
};

namespace {

// A folder's img/, or, for none, the module's own artwork drawn at the panel's size: the page
// downloads no pictures for it.
avatar::ArtworkSource sourceOf(const std::string& folder) {
    if (folder.empty()) return {avatar::ArtworkSource::Kind::Drawn, {}, avatar::kPanelSize};
    return {avatar::ArtworkSource::Kind::Program, folder, avatar::kPanelSize};
}

}  // namespace

struct vantrel_artwork {
    // The report callback holds `this`, so the object has to stay at the address it was built at.
    // A load that fails does not stop the construction: its text stays in `unreadable`, and the
    // drawing calls return it later.
    explicit vantrel_artwork(std::string folder)
        : files(sourceOf(folder), [this](const avatar::MissingArtwork& missing) {
              // Later reports are dropped, so the text names one piece even when many are missing.
              if (firstMissing.empty()) firstMissing = missing.path + ": " + io::englishText(missing.why);
          }) {
        // Read (or drawn) once, here, for every avatar made from it.
        if (const io::Failure failure = files.load()) unreadable = io::englishText(*failure);
    }
    // The artwork of an avatar of `size`: this one at the panel's size, else drawn at that
    // size at its first use and kept; null when memory fails.
    const avatar::ArtworkFiles* at(int size) {
        // With a panel size of 144, a request for 144 returns `files`, while 200 draws a second
        // set on the first call and finds it in the map on the next. The other sizes are drawn
        // even when this artwork came from a folder.
        if (size == files.size()) return &files;
        // The lookup adds an empty slot for a new size, and the reference lets the code below fill
        // that slot in place.
        std::unique_ptr<avatar::ArtworkFiles>& drawn = sized[size];
        if (!drawn) {
            drawn = std::make_unique<avatar::ArtworkFiles>(
                avatar::ArtworkSource{avatar::ArtworkSource::Kind::Drawn, {}, size}, avatar::ArtworkReport{});
            // A true value from load() is a failure. Emptying the slot makes the next request for
            // this size try again instead of getting a half-loaded set.
            if (drawn->load()) drawn.reset();
        }
        // The map keeps ownership, and no entry that loaded is removed before the artwork is
        // closed, so the pointer holds until then.
        return drawn.get();
    }
    // Declared before `files`, because members are built in order of declaration and the callback
    // given to `files` writes here.
    std::string firstMissing;  // the first piece that could not be read, and why
    std::string unreadable;    // why the artwork could not be read at all (memory), if it could not
    avatar::ArtworkFiles files;
    std::map<int, std::unique_ptr<avatar::ArtworkFiles>> sized;
};

struct vantrel_picture {
    picture::Picture picture;
};

namespace {

// Builds successful results too: with VANTREL_OK and an empty reason, the caller then moves the
// bytes in. Returns null when the result itself cannot be allocated, which the accessors read as
// out of memory.
vantrel_result* failure(int error, std::string reason) {
    auto* result = new (std::nothrow) vantrel_result;
    if (!result) return nullptr;
    result->error = error;
    result->reason = std::move(reason);
    return result;
}

int errorOf(web::Failure failure) {
    switch (failure) {
        case web::Failure::None:
            return VANTREL_OK;
        case web::Failure::NotAPicture:
            return VANTREL_NOT_A_PICTURE;
        case web::Failure::SquareOutside:
            return VANTREL_SQUARE_OUTSIDE;
        case web::Failure::NoMemory:
            return VANTREL_NO_MEMORY;
        case web::Failure::ArtworkMissing:
            return VANTREL_ARTWORK_MISSING;
        case web::Failure::ComposerFailed:
            return VANTREL_COMPOSER_FAILED;
    }
    // Reached only by a value outside the enumeration. With no default case, compilers can warn
    // when a new failure is left out of the switch.
    return VANTREL_COMPOSER_FAILED;
}

bool isFlag(int value) {
    return value == 0 || value == 1;
}

// The options as the job takes them; the first that is out of its range, when one is.
std::optional<web::AvatarOptions> jobOptions(const vantrel_options* given, std::string& problem) {
    // Null options act as all zeros, which pass every check below and leave the defaults of
    // AvatarOptions in force.
    const vantrel_options none{};
    const vantrel_options& o = given ? *given : none;
    if (o.fit != VANTREL_FIT_STRETCH && o.fit != VANTREL_FIT_CROP)
        problem = "the fit is stretch (0) or crop (1)";
    else if (o.quality != VANTREL_QUALITY_CLASSIC && o.quality != VANTREL_QUALITY_HIGH)
        problem = "the quality is classic (0) or high (1)";
    else if (!isFlag(o.optimize) || !isFlag(o.dither) || !isFlag(o.interlace))
        problem = "optimize, dither and interlace are 0 or 1";
    else if (o.size != 0 && (o.size < panel::kSmallestAvatar || o.size > panel::kLargestAvatar))
        problem = "the size is 0 (144) or " + std::to_string(panel::kSmallestAvatar) + " to " +
                  std::to_string(panel::kLargestAvatar);
    else if (o.delay != 0 && (o.delay < 2 || o.delay > 100))
        problem = "the delay is 0 (10) or 2 to 100";
    else if (o.badge < -1 || o.badge > avatar::kBadgeCount)
        problem = "the badge is -1 (none), 0 (in turn) or 1 to " + std::to_string(avatar::kBadgeCount);
    // An empty `problem` is the sign of success, so the caller must pass the string in empty.
    if (!problem.empty()) return std::nullopt;
    web::AvatarOptions options;
    options.fit = o.fit == VANTREL_FIT_CROP ? avatar::Fit::Crop : avatar::Fit::Stretch;
    // A size of 0 leaves the square unset, and the centred one is taken later. Whether a given
    // square fits is not checked here, as the picture's dimensions are not known yet.
    if (options.fit == avatar::Fit::Crop && o.square.size != 0)
        options.square = avatar::Square{o.square.left, o.square.top, o.square.size};
    options.quality = o.quality == VANTREL_QUALITY_HIGH ? gif::Quality::High : gif::Quality::Classic;
    options.optimize = o.optimize == 1;
    options.dither = o.dither == 1;
    options.interlace = o.interlace == 1;
    if (o.size != 0) options.size = o.size;
    // The cast loses nothing, since the check above let through only 2 to 100.
    if (o.delay != 0) options.delay = static_cast<std::int16_t>(o.delay);
    // A badge of 0 matches neither line and keeps the default choice; 7 gives mode One with badge
    // 7.
    if (o.badge == -1) options.badge = {avatar::BadgeChoice::Mode::None, 1};
    if (o.badge > 0) options.badge = {avatar::BadgeChoice::Mode::One, o.badge};
    return options;
}

avatar::Square squareOf(const vantrel_square& square) {
    return {square.left, square.top, square.size};
}
void store(const avatar::Square& from, vantrel_square& to) {
    to = {from.left, from.top, from.size};
}

}  // namespace

extern "C" {

int vantrel_result_error(const vantrel_result* result) {
    return result ? result->error : VANTREL_NO_MEMORY;
}
// The text belongs to the result and is gone once the result is freed, so a caller that needs it
// longer must copy it.
const char* vantrel_result_reason(const vantrel_result* result) {
    return result ? result->reason.c_str() : "out of memory";
}
const unsigned char* vantrel_result_bytes(const vantrel_result* result) {
    return result ? result->bytes.data() : nullptr;
}
size_t vantrel_result_size(const vantrel_result* result) {
    return result ? result->bytes.size() : 0;
}
void vantrel_result_free(vantrel_result* result) {
    delete result;
}

// A non-null return does not mean the artwork could be read: a load failure shows only when an
// avatar or a panel is asked for.
vantrel_artwork* vantrel_artwork_open(const char* folder) {
    return new (std::nothrow) vantrel_artwork(folder ? folder : "");
}
void vantrel_artwork_close(vantrel_artwork* artwork) {
    delete artwork;
}

vantrel_result* vantrel_make_avatar(vantrel_artwork* artwork, const unsigned char* picture, size_t size,
                                    const vantrel_options* options, vantrel_progress progress,
                                    void* context) {
    if (!artwork) return failure(VANTREL_ARTWORK_MISSING, "no artwork");
    if (!artwork->unreadable.empty()) return failure(VANTREL_NO_MEMORY, artwork->unreadable);
    std::string problem;
    const std::optional<web::AvatarOptions> job = jobOptions(options, problem);
    if (!job) return failure(VANTREL_BAD_OPTIONS, problem);
    try {
        const avatar::ArtworkFiles* sized = artwork->at(job->size);
        if (!sized) return failure(VANTREL_NO_MEMORY, "not enough memory for the artwork of that size");
        // A null picture becomes an empty view whatever `size` says, so its bytes are never read.
        web::AvatarMade made = web::makeAvatar(
            ByteView(picture, picture ? size : 0), *job, *sized, [&](std::size_t i, std::size_t count) {
                if (progress) progress(static_cast<int>(i), static_cast<int>(count), context);
            });
        // The job's own reason says only that the artwork is incomplete, so the piece noted while
        // the artwork was loaded is added in brackets.
        if (made.failure == web::Failure::ArtworkMissing && !artwork->firstMissing.empty())
            made.reason += " (" + artwork->firstMissing + ")";
        vantrel_result* result = failure(errorOf(made.failure), std::move(made.reason));
        if (result) result->bytes = std::move(made.gif);
        return result;
    } catch (const std::bad_alloc&) {
        // Memory running out inside the try, also while at() draws a new size, becomes a result
        // here, because a C caller cannot catch a C++ exception.
        return failure(VANTREL_NO_MEMORY, "out of memory");
    }
}

vantrel_picture* vantrel_picture_open(const unsigned char* bytes, size_t size, vantrel_result** failed) {
    // Cleared first, so that after a success the caller finds null here and not an old pointer.
    if (failed) *failed = nullptr;
    const auto refuse = [&](int error, std::string reason) -> vantrel_picture* {
        if (failed) *failed = failure(error, std::move(reason));
        return nullptr;
    };
    // As the picture reader says of a file above its cap.
    if (size > picture::kMaxPictureFileBytes)
        return refuse(VANTREL_NOT_A_PICTURE, io::englishText(io::Error(io::Cause::FileTooLarge)));
    try {
        picture::DecodeResult<picture::Picture> decoded =
            picture::Picture::fromFileWithReason(ByteView(bytes, bytes ? size : 0));
        if (!decoded) {
            const io::Error error = avatar::pictureUnreadable(decoded.error());
            // Every cause other than an unreadable picture is reported as a lack of memory.
            const bool noMemory = error.cause() != io::Cause::PictureUnreadable;
            return refuse(noMemory ? VANTREL_NO_MEMORY : VANTREL_NOT_A_PICTURE, io::englishText(error));
        }
        auto* opened = new vantrel_picture{std::move(decoded).take().value()};
        return opened;
    } catch (const std::bad_alloc&) {
        return refuse(VANTREL_NO_MEMORY, "out of memory");
    }
}

int vantrel_picture_width(const vantrel_picture* picture) {
    return picture ? picture->picture.width() : 0;
}
int vantrel_picture_height(const vantrel_picture* picture) {
    return picture ? picture->picture.height() : 0;
}
void vantrel_picture_close(vantrel_picture* picture) {
    delete picture;
}

vantrel_result* vantrel_panel(vantrel_artwork* artwork, vantrel_picture* opened,
                              const vantrel_options* options) {
    if (!artwork) return failure(VANTREL_ARTWORK_MISSING, "no artwork");
    if (!artwork->unreadable.empty()) return failure(VANTREL_NO_MEMORY, artwork->unreadable);
    std::string problem;
    // All options are checked although only the fit and the square affect the panel, so a delay of
    // 1 is refused here as well. The size is checked but the drawing stays at the panel's size.
    const std::optional<web::AvatarOptions> job = jobOptions(options, problem);
    if (!job) return failure(VANTREL_BAD_OPTIONS, problem);
    try {
        // As the window's panel: its back colour and tiled background, frame 1 set at start;
        // an open draws the picture and badge 1 over it.
        picture::Canvas canvas(avatar::kPanelSize, avatar::kPanelSize);
        canvas.setBackColor(avatar::kPanelBackColor);
        canvas.setBackgroundMode(picture::BackgroundMode::Tiled);
        canvas.setBackgroundPicture(artwork->files.frame(1));
        if (opened) {
            // Declared outside the crop branch because `shown` may point into it until the picture
            // is drawn.
            std::optional<picture::Picture> square;
            picture::Picture* shown = &opened->picture;
            if (job->fit == avatar::Fit::Crop) {
                const int width = opened->picture.width(), height = opened->picture.height();
                const avatar::Square chosen = job->square.value_or(avatar::centredSquare(width, height));
                if (const io::Failure outside = avatar::squareProblem(chosen, width, height))
                    return failure(VANTREL_SQUARE_OUTSIDE, io::englishText(*outside));
                square = avatar::croppedAvatar(opened->picture, chosen);
                if (!square)
                    return failure(VANTREL_NO_MEMORY, "not enough memory for the square of the picture");
                shown = &*square;
            }
            const picture::Rect& place = avatar::kAvatarPlace;
            canvas.drawPicture(*shown, place.left, place.top, place.width, place.height,
                               picture::CopyMode::Copy);
            const std::optional<picture::Image>& badge = artwork->files.badge(1);
            const picture::Rect& badgePlace = avatar::kBadgePlace;
            // A missing badge is left out and the panel is still returned, whereas
            // vantrel_make_avatar fails on incomplete artwork.
            if (badge)
                canvas.drawPicture(*badge, badgePlace.left, badgePlace.top, badgePlace.width,
                                   badgePlace.height, picture::CopyMode::Copy);
        }
        auto* result = new vantrel_result;
        const picture::Image& surface = canvas.surface();
        // The cast comes first so that the whole product is computed as size_t: 144 x 144 x 4
        // gives 82944 bytes.
        result->bytes.resize(static_cast<std::size_t>(surface.width()) * surface.height() * 4);
        unsigned char* out = result->bytes.data();
        for (int y = 0; y < surface.height(); ++y) {
            // `in` is fetched anew for each row, while `out` runs on through the buffer, so the
            // output rows follow each other without padding.
            const std::uint8_t* in = surface.row(y);  // B, G, R
            for (int x = 0; x < surface.width(); ++x, in += 3, out += 4) {
                // Swaps the colour order and adds full opacity: the bytes 10, 20, 30 become 30,
                // 20, 10, 255.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        return result;
    } catch (const std::bad_alloc&) {
        return failure(VANTREL_NO_MEMORY, "out of memory");
    }
}

void vantrel_centred_square(int width, int height, vantrel_square* square) {
    if (square) store(avatar::centredSquare(width, height), *square);
}
// The square is both input and output, so successive drags build on each other. The width of the
// avatar's place is passed along because dx and dy are measured in its pixels, not the picture's.
void vantrel_moved_square(vantrel_square* square, int dx, int dy, int width, int height) {
    if (square)
        store(avatar::movedSquare(squareOf(*square), dx, dy, avatar::kAvatarPlace.width, width, height),
              *square);
}
void vantrel_zoomed_square(vantrel_square* square, int steps, int width, int height) {
    if (square) store(avatar::zoomedSquare(squareOf(*square), steps, width, height), *square);
}

char* vantrel_proposed_name(const char* pictureName) {
    const std::string name = avatar::proposedSaveName(pictureName ? pictureName : "");
    // Allocated with malloc to match the free() in vantrel_free; the extra byte holds the
    // terminating zero. Null when memory fails.
    auto* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (copy) std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

const char* vantrel_format_names(void) {
    // Built on the first call and kept, so the returned pointer stays valid for later calls.
    static const std::string names = picture::formatNames(", ");
    return names.c_str();
}

double vantrel_max_picture_bytes(void) {
    return static_cast<double>(picture::kMaxPictureFileBytes);
}

// Only for memory from malloc, such as the proposed name. Results, artworks and pictures come from
// new and need their own release functions, which also run their destructors.
void vantrel_free(void* pointer) {
    std::free(pointer);
}

}  // extern "C"
