# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers, the posix-thread variants
# (std::thread, std::mutex and the rest on winpthreads), from a Linux host:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake \
#         -DVANTREL_WINDOWS_DEPS=<the folder scripts/windows/deps.sh prints>
#
# VANTREL_WINDOWS_DEPS (a cache variable, or the environment variable of the same name) is the
# prefix holding the cross-built libraries and Qt. Headers, libraries, CMake packages and
# pkg-config files are looked up there and in the MinGW sysroot only, never in the host's
# /usr, and programs (moc, uic, rcc, lrelease, pkg-config) on the host only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VANTREL_MINGW_TARGET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VANTREL_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTREL_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTREL_MINGW_TARGET}-windres)
set(CMAKE_AR ${VANTREL_MINGW_TARGET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VANTREL_MINGW_TARGET}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${VANTREL_MINGW_TARGET}-dlltool CACHE FILEPATH "")

if(NOT VANTREL_WINDOWS_DEPS AND DEFINED ENV{VANTREL_WINDOWS_DEPS})
  set(VANTREL_WINDOWS_DEPS "$ENV{VANTREL_WINDOWS_DEPS}")
endif()
set(VANTREL_WINDOWS_DEPS "${VANTREL_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built Windows libraries")
# try_compile projects read this file again: they need the prefix as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTREL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${VANTREL_MINGW_TARGET})
if(VANTREL_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${VANTREL_WINDOWS_DEPS}")
  list(PREPEND CMAKE_PREFIX_PATH "${VANTREL_WINDOWS_DEPS}")
  # pkg-config reads only the prefix's .pc files; without this it finds the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "${VANTREL_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${VANTREL_MINGW_TARGET}/lib/pkgconfig")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built for Windows run on the host through wine (build-time generators, test
# discovery), with the prefix's DLLs on wine's search path.
find_program(VANTREL_WINE NAMES wine wine64)
if(VANTREL_WINE)
  get_filename_component(_vantrel_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run.sh" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_vantrel_wine_run}")
  if(VANTREL_WINDOWS_DEPS)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR --dlls "${VANTREL_WINDOWS_DEPS}/bin")
  endif()
endif()
