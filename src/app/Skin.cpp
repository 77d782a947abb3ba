#include "app/Skin.h"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>

#include "avatar/Places.h"
#include "io/EscapedName.h"
#include "io/SafeWrite.h"
#include "layout/ProgramFiles.h"
#include "platform/CarriedLibraries.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
#include "platform/ShownText.h"
#include "platform/compat/OutsideCalls.h"

namespace vantrel::embedded {
extern const std::uint8_t kSkinData[];
extern const std::size_t kSkinData_size;
extern const std::uint8_t kSkinLibrary[];
extern const std::size_t kSkinLibrary_size;
}  // namespace vantrel::embedded

namespace vantrel::app {

namespace {

// The program's outside functions; an empty library name means a system module.
constexpr platform::OutsideFunction SkinH_Attach{files::kSkinLibraryFile, "SkinH_Attach"};
constexpr platform::OutsideFunction SkinH_SetAero{files::kSkinLibraryFile, "SkinH_SetAero"};
constexpr platform::OutsideFunction SkinH_AdjustAero{files::kSkinLibraryFile, "SkinH_AdjustAero"};
constexpr platform::OutsideFunction GetWindowLongA{"", "GetWindowLongA"};
constexpr platform::OutsideFunction SetWindowLongA{"", "SetWindowLongA"};
constexpr platform::OutsideFunction SetLayeredWindowAttributes{"", "SetLayeredWindowAttributes"};

// The run-time error of a start where no folder could take the skin files, before the list
// of the places tried; and what stands between a place and why it was not used.
constexpr std::string_view kNoPlaceForSkinFiles = "没有可以写入皮肤文件的文件夹：";
constexpr std::string_view kReasonSeparator = "：";

// The extended window style, and its layered bit.
constexpr std::int32_t kExtendedStyleIndex = -20;
constexpr std::int32_t kLayeredStyle = 0x80000;

// Writes the skin data and the library into `folder`; nothing when both were written, else
// which could not be and the system's reason.
io::Failure writeSkinFiles(const std::string& folder) {
    for (const auto& [name, bytes] :
         {std::pair{files::kSkinDataFile, skinData()}, std::pair{files::kSkinLibraryFile, skinLibrary()}}) {
        if (io::Failure failed = io::writeFileSafely(folder + "/" + std::string(name), bytes))
            return io::Error(io::Cause::InFile).with(std::string(name)).because(std::move(*failed));
    }
    return std::nullopt;
}

// The run-time error's text when no place could take the skin files and the program folder
// holds no library: each place tried, and why it could not be used.
std::string noPlaceText(const avatar::Places& places) {
    std::string text = platform::shownTextUtf8(kNoPlaceForSkinFiles);
    const std::string separator = platform::shownTextUtf8(kReasonSeparator);
    for (const avatar::PlaceRefusal& refusal : places.refused)
        text += "\r\n" + io::escapedName(refusal.folder, io::InvalidUtf8::Escaped) + separator +
                platform::shownReason(refusal.reason);
    return text;
}

}  // namespace

ByteView skinData() {
    return ByteView(embedded::kSkinData, embedded::kSkinData_size);
}

ByteView skinLibrary() {
    return ByteView(embedded::kSkinLibrary, embedded::kSkinLibrary_size);
}

void ApplySkin(std::int32_t window, std::int32_t key, std::int32_t alpha, std::int32_t flags) {
    // Both files are written before the library is called, so the library and its skin are
    // this program's even where an older copy of either was left in the folder. Each new file
    // takes the place of the old one rather than overwriting it, because another running copy
    // of the program may have the old library loaded, or be reading the skin.
    //
    // The files go where avatar::findPlaces says: the program folder when it is the user's
    // alone, else the user's cache folder, else a folder made for this run (removed at the
    // end). A place where they cannot be written (a full disk) is given up for the next one.
    // Where none can be used, the program folder serves as it always did, with what it holds;
    // when it holds no library, the run-time error says which places were tried and why each
    // could not be used.
    avatar::Places places = avatar::findPlaces(platform::RunDirectory());
    for (;;) {
        io::Failure unwritten = writeSkinFiles(places.work);
        if (!unwritten) break;
        if (places.workPlace == avatar::Places::Work::Nowhere) {
            places.refused.push_back({places.work, std::move(*unwritten)});
            break;
        }
        avatar::giveUpWorkFolder(places.work, std::move(*unwritten));
        places = avatar::findPlaces(platform::RunDirectory());
    }
    // A folder made for the run, here or by a later look-up, goes at the end.
    platform::addCleanupStep([] { avatar::removeRunFolder(); });
    const std::string& folder = places.work;
    const std::string library = folder + "/" + std::string(files::kSkinLibraryFile);
    platform::setLibraryFolder(folder);
    // What runs is the library's bytes the program carries, whatever the file in the folder
    // holds by the time it is loaded (CarriedLibraries.h).
    platform::carryLibrary(files::kSkinLibraryFile, skinLibrary());
    struct stat held {};
    const bool holdsLibrary = ::stat(library.c_str(), &held) == 0 && S_ISREG(held.st_mode);
    if (places.workPlace == avatar::Places::Work::Nowhere && !holdsLibrary)
        platform::raiseRuntimeError(0, noPlaceText(places));
    SkinH_Attach();
    SkinH_SetAero(window);
    SkinH_AdjustAero(5, 0, 8, 4, 0, 0, 0, 0, 0);
    std::int32_t style = GetWindowLongA(window, kExtendedStyleIndex);
    style |= kLayeredStyle;
    SetWindowLongA(window, kExtendedStyleIndex, style);
    SetLayeredWindowAttributes(window, key, alpha, flags);
}

}  // namespace vantrel::app
