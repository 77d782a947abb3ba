#pragma once

#include <cstdint>

#include "io/Bytes.h"

// The skin of the main window: the skin component and its skin data, carried by the program
// and written beside it (or into the user's cache folder, avatar/Places.h) at every start, and
// the window made layered with a colour key.
namespace vantrel::app {

// The files the program carries, as they are written: "SkinH.She" (our skin data format,
// beginning with ".SHE") and "SkinH_EL.dll" (the skin component, an ELF shared library).
ByteView skinData();
ByteView skinLibrary();

// What OnWindowCreated passes besides the handle and the key: the window's alpha, and the
// flags of the layered attributes, the colour key alone (so the alpha is not applied).
inline constexpr std::int32_t kSkinAlpha = 200;
inline constexpr std::int32_t kSkinLayeredFlags = 1;

// Writes both files into the work folder of avatar::findPlaces (a place where they cannot be
// written is given up for the next; a folder made for the run is removed at the program's
// end) and loads the library from there, attaches the skin, gives the window the caption
// effect, adds the layered bit to its extended style and sets its layered attributes (key,
// alpha, flags). Every call but the writes is an outside call with the stack check; a library
// or function that cannot be found ends the program with a run-time error, and so does a
// start where no place could take the files and the program folder holds no library (the
// error names each place tried and why it could not be used).
void ApplySkin(std::int32_t window, std::int32_t key, std::int32_t alpha, std::int32_t flags);

}  // namespace vantrel::app
