#include "app/Skin.h"

#include <sys/stat.h>

#include <string>

#include "avatar/Places.h"
#include "io/SafeWrite.h"
#include "layout/ProgramFiles.h"
#include "platform/CarriedLibraries.h"
#include "platform/Commands.h"
#include "platform/Runtime.h"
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

// The extended window style, and its layered bit.
constexpr std::int32_t kExtendedStyleIndex = -20;
constexpr std::int32_t kLayeredStyle = 0x80000;

}  // namespace

ByteView skinData() {
    return ByteView(embedded::kSkinData, embedded::kSkinData_size);
}

ByteView skinLibrary() {
    return ByteView(embedded::kSkinLibrary, embedded::kSkinLibrary_size);
}

void ApplySkin(std::int32_t window, std::int32_t key, std::int32_t alpha, std::int32_t flags) {
    // Both files are written before the library is called, so the library and its skin are
    // this program's even where an older copy of either was left in the folder. A folder
    // that cannot be written keeps what it holds, and the calls use that. Each new file takes
    // the place of the old one rather than overwriting it, because another running copy of
    // the program may have the old library loaded, or be reading the skin.
    //
    // Where the program folder is not the user's alone to write, the files go to the user's
    // cache folder and the library is loaded from there. Where neither can be used, the
    // program folder serves as it always did; when it holds no library, the run-time error
    // of a library not found names the file looked for, so the user sees which folder it is.
    const avatar::Places places = avatar::findPlaces(platform::RunDirectory());
    const std::string& folder = places.work;
    const std::string library = folder + "/" + std::string(files::kSkinLibraryFile);
    platform::setLibraryFolder(folder);
    // What runs is the library's bytes the program carries, whatever the file in the folder
    // holds by the time it is loaded (CarriedLibraries.h).
    platform::carryLibrary(files::kSkinLibraryFile, skinLibrary());
    std::string ignored;
    io::writeFileSafely(folder + "/" + std::string(files::kSkinDataFile), skinData(), ignored);
    io::writeFileSafely(library, skinLibrary(), ignored);
    struct stat held {};
    const bool holdsLibrary = ::stat(library.c_str(), &held) == 0 && S_ISREG(held.st_mode);
    if (places.workPlace == avatar::Places::Work::Nowhere && !holdsLibrary)
        platform::raiseRuntimeError(0,
                                    platform::outsideFunctionNotFoundText(library, SkinH_Attach.function()));
    SkinH_Attach();
    SkinH_SetAero(window);
    SkinH_AdjustAero(5, 0, 8, 4, 0, 0, 0, 0, 0);
    std::int32_t style = GetWindowLongA(window, kExtendedStyleIndex);
    style |= kLayeredStyle;
    SetWindowLongA(window, kExtendedStyleIndex, style);
    SetLayeredWindowAttributes(window, key, alpha, flags);
}

}  // namespace vantrel::app
