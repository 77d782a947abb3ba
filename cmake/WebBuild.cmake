# The web build (the web preset: Emscripten to WebAssembly), in place of the native build's
# libraries and settings.
#
# One thread (the module is not built for threads: the composer's pool then finds one
# hardware thread and does every piece of work on the caller), optimised with the 128-bit
# vector instructions every current browser runs, and C++ exceptions caught. (Emscripten's
# own exceptions: WebAssembly's native ones crash its compiler in a function that also calls
# setjmp, as the PNG and JPEG decoders and the artwork's writers do.)
add_compile_options(-msimd128 -fexceptions)
add_link_options(-fexceptions)
# One module, linked whole: position-independent code would only cost its indirections.
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)

# Its libraries, in place of the system's: zlib,
# libjpeg-turbo, libpng, giflib, libwebp and libimagequant, cross-built from Debian's sources by
# scripts/web/deps.sh into the folder VANTREL_WEB_DEPS names, and linked in as static
# libraries. A WebAssembly module has no dynamic loader (dlopen aborts it), so the libraries
# the native build opens at their first use are linked in too; libtiff and libheif are not
# built for it, so this build reads neither TIFF nor HEIF and AVIF (its format table leaves
# them out).

set(VANTREL_WEB_DEPS "" CACHE PATH "The libraries built by scripts/web/deps.sh (the folder it prints)")
if(NOT IS_DIRECTORY "${VANTREL_WEB_DEPS}/lib" OR NOT EXISTS "${VANTREL_WEB_DEPS}/.complete")
  message(FATAL_ERROR "the web build needs its libraries: VANTREL_WEB_DEPS=$(scripts/web/deps.sh) "
                      "cmake --preset web (VANTREL_WEB_DEPS is \"${VANTREL_WEB_DEPS}\")")
endif()

set(VANTREL_LINK_LIBRARIES ON)
set(VANTREL_READS_TIFF OFF)
set(VANTREL_READS_HEIF OFF)

# vantrel_web_library(TARGET ARCHIVE [DEPENDENCY...]): lib/ARCHIVE of the folder as TARGET.
function(vantrel_web_library target archive)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${VANTREL_WEB_DEPS}/lib/${archive}"
    INTERFACE_INCLUDE_DIRECTORIES "${VANTREL_WEB_DEPS}/include"
    INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

# The names the system's find modules give, so that the targets that link them stay as they are.
vantrel_web_library(ZLIB::ZLIB libz.a)
vantrel_web_library(JPEG::JPEG libjpeg.a)
vantrel_web_library(PNG::PNG libpng16.a ZLIB::ZLIB)
vantrel_web_library(GIF::GIF libgif.a)
vantrel_web_library(Vantrel::WebP libwebpdemux.a Vantrel::WebPDecoder)
vantrel_web_library(Vantrel::WebPDecoder libwebp.a)
vantrel_web_library(Vantrel::ImageQuant libimagequant.a)
set(WEBP_INCLUDE_DIRS "${VANTREL_WEB_DEPS}/include")
set(IMAGEQUANT_INCLUDE_DIRS "${VANTREL_WEB_DEPS}/include")

# The names the texts of a missing library give; never shown here, where they are linked in.
set(VANTREL_WEBPDEMUX_SONAME libwebpdemux)
set(VANTREL_IMAGEQUANT_SONAME libimagequant)
set(VANTREL_TIFF_SONAME libtiff)
set(VANTREL_HEIF_SONAME libheif)
