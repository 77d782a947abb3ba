#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows, every library the Windows build of Vantrel links or opens,
# from the sources Debian 12 builds its own packages from (Debian's patches applied), and Qt's
# translations; installs them into one prefix and prints that prefix's path on standard output
# (everything else goes to standard error):
#
#   ${XDG_CACHE_HOME:-~/.cache}/vantrel/windows-deps/<key>
#
# The key is a hash of this script, the CMake toolchain file, shims/ and the versions of the
# cross compilers, of the host's Qt tools and of CMake; the sources are pinned below by version
# and by the SHA-256 of their .dsc, so the key covers them too. A run that finds its prefix complete does
# nothing else (no network, no build); a fresh machine builds it all. The prefix holds bin/
# (the DLLs, the MinGW run-time DLLs among them), lib/ (import libraries, CMake packages,
# pkg-config files), include/, Qt's plugins/ and translations/, and share/licenses/<library>/
# with the licence files of everything the Windows build carries.
#
# Run from anywhere, as root or as a user with sudo (for the packages setup.sh installs):
#
#   deps=$(scripts/windows/deps.sh)
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.cmake \
#         -DVANTREL_WINDOWS_DEPS="$deps"
#
# VANTREL_JOBS sets the build's parallel jobs (default: the processors this process may use).
set -euo pipefail
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$script_dir/../.." && pwd)
cd "$repo"
# The host's packages (Qt's moc, rcc, uic and lrelease, dpkg-source) and the cross tools.
source scripts/setup.sh
vantrel_install_windows_packages

toolchain=$repo/cmake/MinGW-w64-x86_64.cmake
target=x86_64-w64-mingw32
jobs=${VANTREL_JOBS:-$(nproc)}

# Debian 12's source packages: name, version, SHA-256 of the .dsc. These are the versions of
# bookworm's main archive (its latest point release): the security archive's sources cannot
# be fetched from the mirror. A pin that the archive no longer has fails the fetch; update the
# version and the hash together (apt-cache showsrc gives both).
sources=(
  "zlib 1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
  "libpng1.6 1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
  "libjpeg-turbo 1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
  "giflib 5.2.1-2.5+deb12u1 5206a92fd4a057768f429033a3a80bc1e06453f6c60dfec243d8188fa6ade3f4"
  "libwebp 1.2.4-0.2+deb12u1 d9ed0b59e2010f255c28d0869fd15b31f9b08aed757bfc91862d43aa9ec1aa99"
  "tiff 4.5.0-6+deb12u4 b32082304d725936078d687303fcf771c9ecf738b505f9a66a29e8ba282c8615"
  "libde265 1.0.11-1+deb12u2 3f42b562a89db54867cbc7f101b73fc581ac9a0b397637c61d9f41e8bbf13332"
  "libheif 1.15.1-1+deb12u1 e89ce8b9cefe4a72050d2076e0d63206eab20d7b2b8bb699ae576e89073143f3"
  "libimagequant 2.17.0-1 291adb19e38f80f1c7994977c24c9128d700a9be29970b29d6b250a63fe8607f"
  "googletest 1.12.1-0.2 cc90251040c145be18d5090787d9ec79e48217c6cef3ae78eb20f0e31551404c"
  "qt6-base 6.4.2+dfsg-10 1b4b5c8610a553d4211fa81e268b1a3b0a6339ae5444fdb7e60d7616da651970"
)
# Qt's own translations come as Debian builds them, in the binary package: the mirror lacks
# qt6-translations' source tarballs, and a .qm file is the same on every platform (lrelease
# writes one byte format, which QTranslator reads as it is). Name, version, SHA-256 of the .deb.
translations_deb="qt6-translations-l10n 6.4.2-1 00e182aa8595fbdeb588bb28cb6e0e60e1f058c034a12bc96b98da370c2b9e3d"

cache=${XDG_CACHE_HOME:-$HOME/.cache}/vantrel/windows-deps
tool_versions=$(dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix \
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev qt6-base-dev-tools \
  nasm cmake)
key=$( { cat "${BASH_SOURCE[0]}" "$toolchain" "$script_dir"/shims/*; echo "$tool_versions"; } | sha256sum | cut -c1-16)
prefix=$cache/$key
done_stamp=$prefix/.complete

mkdir -p "$cache"
# One build of a key at a time; a second run waits for the first and then finds it complete.
exec 9>"$cache/$key.lock"
flock 9
if [ -f "$done_stamp" ]; then
  touch "$prefix"  # in use: kept when older keys are cleared
  echo "$prefix"
  exit 0
fi

log() { echo "deps: $*" >&2; }

# --- Sources -------------------------------------------------------------------------------
# apt-get source through a private apt configuration: the deb-src line lives in the cache,
# not in the system's sources. apt checks what it fetches against bookworm's signed index,
# and the .dsc against the pin; dpkg-source then checks the tarballs against the .dsc.
apt_dir=$cache/apt
apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/none"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -qq
)
# As root apt would hand the download to its _apt user, who cannot write into a home folder's
# cache, and say so at every file; the download is root's either way.
[ "$(id -u)" -eq 0 ] && apt_options+=(-o APT::Sandbox::User=root)
apt_updated=0
apt_update() {
  [ "$apt_updated" = 1 ] && return 0
  mkdir -p "$apt_dir/none" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local archive="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main"
  printf 'deb-src %s\ndeb %s\n' "$archive" "$archive" >"$apt_dir/sources.list"
  apt-get "${apt_options[@]}" update >&2
  apt_updated=1
}

download=$cache/sources
# dsc_path NAME VERSION: the .dsc's path in the download folder (the version without its epoch).
dsc_path() { echo "$download/${1}_${2#*:}.dsc"; }

fetch() {
  local name=$1 version=$2 sha=$3 dsc
  dsc=$(dsc_path "$name" "$version")
  if [ ! -f "$dsc" ] || ! echo "$sha  $dsc" | sha256sum --check --status; then
    log "fetching $name $version"
    apt_update
    mkdir -p "$download"
    (cd "$download" && apt-get "${apt_options[@]}" source --download-only "$name=$version" >&2)
  fi
  echo "$sha  $dsc" | sha256sum --check --status || {
    echo "deps: $dsc does not have the pinned SHA-256 $sha" >&2
    exit 1
  }
}

fetch_deb() {
  local name=$1 version=$2 sha=$3 deb
  deb=$download/${name}_${version#*:}_all.deb
  if [ ! -f "$deb" ] || ! echo "$sha  $deb" | sha256sum --check --status; then
    log "fetching $name $version"
    apt_update
    mkdir -p "$download"
    (cd "$download" && apt-get "${apt_options[@]}" download "$name=$version" >&2)
  fi
  echo "$sha  $deb" | sha256sum --check --status || {
    echo "deps: $deb does not have the pinned SHA-256 $sha" >&2
    exit 1
  }
}

fetch_started=$SECONDS
for entry in "${sources[@]}"; do
  # shellcheck disable=SC2086
  fetch $entry
done
# shellcheck disable=SC2086
fetch_deb $translations_deb

# --- Building ------------------------------------------------------------------------------
# Each library is unpacked afresh (Debian's patches applied) into a work folder, built there
# and installed into the prefix; the work folder goes once everything is in.
work=$cache/work-$key
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work"
timings=$work/timings
echo "fetch $((SECONDS - fetch_started))" >"$timings"

# unpack NAME: unpacks NAME's pinned source into the work folder and prints the tree's path.
unpack() {
  local entry name version
  for entry in "${sources[@]}"; do
    read -r name version _ <<<"$entry"
    if [ "$name" = "$1" ]; then
      dpkg-source --no-copy -x "$(dsc_path "$name" "$version")" "$work/$name" >/dev/null
      echo "$work/$name"
      return 0
    fi
  done
  echo "deps: no pinned source $1" >&2
  exit 1
}

# cmake_build SOURCE_DIR [cmake options...]: configures, builds and installs a CMake project
# for Windows into the prefix.
cmake_build() {
  local src=$1 build=$1/build-windows
  shift
  cmake -S "$src" -B "$build" -G Ninja --log-level=WARNING -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVANTREL_WINDOWS_DEPS="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    "$@" >&2
  cmake --build "$build" -j "$jobs" >&2
  cmake --install "$build" >&2
}

# licenses NAME FILES...: the licence files of a library the Windows build carries.
licenses() {
  local name=$1
  shift
  mkdir -p "$prefix/share/licenses/$name"
  cp "$@" "$prefix/share/licenses/$name/"
}

build_zlib() {
  local src
  src=$(unpack zlib)
  # Debian's source leaves out win32/, whose resource file would give the DLL its version
  # information; MinGW's rule for it goes too.
  sed -i 's/^if(MINGW)$/if(FALSE)/' "$src/CMakeLists.txt"
  cmake_build "$src"
  licenses zlib "$src/debian/copyright" "$src/LICENSE"
}

build_libpng() {
  local src
  src=$(unpack libpng1.6)
  # The tests stay off: Debian's patch of them links a target (png_shared) that does not exist.
  cmake_build "$src" -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  licenses libpng "$src/debian/copyright" "$src/LICENSE"
}

build_libjpeg_turbo() {
  local src
  src=$(unpack libjpeg-turbo)
  # The libjpeg 6.2 interface, as Debian's libjpeg62-turbo, with its SIMD code (nasm).
  cmake_build "$src" -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
    -DCMAKE_ASM_NASM_COMPILER=nasm
  licenses libjpeg-turbo "$src/debian/copyright" "$src/LICENSE.md" "$src/README.ijg"
}

build_giflib() {
  local src cc=$target-gcc-posix
  src=$(unpack giflib)
  # giflib has only a Makefile for Unix shared objects: the library's files compiled into a
  # DLL by hand, named as its Makefile names the Windows one (libgif-7.dll).
  (cd "$src" && "$cc" -O2 -Wall -shared -o libgif-7.dll dgif_lib.c egif_lib.c gifalloc.c \
    gif_err.c gif_font.c gif_hash.c openbsd-reallocarray.c quantize.c \
    -Wl,--out-implib,libgif.dll.a) >&2
  install -D -m 644 "$src/libgif-7.dll" "$prefix/bin/libgif-7.dll"
  install -D -m 644 "$src/libgif.dll.a" "$prefix/lib/libgif.dll.a"
  install -D -m 644 "$src/gif_lib.h" "$prefix/include/gif_lib.h"
  licenses giflib "$src/debian/copyright" "$src/COPYING"
}

build_libwebp() {
  local src
  src=$(unpack libwebp)
  cmake_build "$src" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  licenses libwebp "$src/debian/copyright" "$src/COPYING" "$src/PATENTS"
}

build_libtiff() {
  local src
  src=$(unpack tiff)
  # The codecs the picture table lists (none, PackBits, LZW, Deflate, JPEG) and no others.
  cmake_build "$src" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
    -Dcxx=OFF -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Djbig=OFF -Dlerc=OFF -Dlzma=OFF -Dzstd=OFF \
    -Dwebp=OFF -Dlibdeflate=OFF -Dpixarlog=ON
  licenses libtiff "$src/debian/copyright" "$src/LICENSE.md"
}

build_libde265() {
  local src
  src=$(unpack libde265)
  cmake_build "$src" -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
  licenses libde265 "$src/debian/copyright" "$src/COPYING"
}

build_libheif() {
  local src
  src=$(unpack libheif)
  # HEIC decoding through libde265; no encoders, no AV1 codecs, no plug-in loading. Its
  # libde265 is found through pkg-config, which the toolchain file points at the prefix.
  cmake_build "$src" -DWITH_LIBDE265=ON -DWITH_X265=OFF -DWITH_AOM_DECODER=OFF \
    -DWITH_AOM_ENCODER=OFF -DWITH_DAV1D=OFF -DWITH_RAV1E=OFF -DWITH_SvtEnc=OFF \
    -DWITH_JPEG_DECODER=OFF -DWITH_JPEG_ENCODER=OFF -DWITH_OpenJPEG_DECODER=OFF \
    -DWITH_OpenJPEG_ENCODER=OFF -DWITH_LIBSHARPYUV=OFF -DWITH_EXAMPLES=OFF \
    -DWITH_GDK_PIXBUF=OFF -DENABLE_PLUGIN_LOADING=OFF -DBUILD_TESTING=OFF
  licenses libheif "$src/debian/copyright" "$src/COPYING"
}

build_libimagequant() {
  local src
  src=$(unpack libimagequant)
  # Built as Debian builds it (its configure, OpenMP and SSE), through its Makefile's target
  # for a DLL (imagequant.dll), with a stable qsort so that its palettes are Linux's (the
  # shim says why).
  cp "$script_dir/shims/stable_qsort.c" "$src/"
  (cd "$src" && ./configure --with-openmp --enable-sse --prefix="$prefix" CC="$target-gcc-posix" \
    CFLAGS="-O2 -Dqsort=liq_stable_qsort" &&
    sed -i 's/^OBJS = /OBJS = stable_qsort.o /' Makefile && make -j "$jobs" dll) >&2
  install -D -m 644 "$src/imagequant.dll" "$prefix/bin/imagequant.dll"
  install -D -m 644 "$src/imagequant_dll.a" "$prefix/lib/libimagequant.dll.a"
  install -D -m 644 "$src/libimagequant.h" "$prefix/include/libimagequant.h"
  mkdir -p "$prefix/lib/pkgconfig"
  sed -e "s|@PREFIX@|$prefix|" -e "s|@VERSION@|$(cat "$src/version.txt")|" \
    "$src/imagequant.pc.in" >"$prefix/lib/pkgconfig/imagequant.pc"
  licenses libimagequant "$src/debian/copyright" "$src/COPYRIGHT"
}

build_googletest() {
  local src
  src=$(unpack googletest)
  # Static, for the test programs only (the Windows build does not carry it).
  cmake_build "$src" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
}

build_qt() {
  local src
  src=$(unpack qt6-base)
  # The window's modules only (Core, Gui, Widgets, and Test for the test programs), with the
  # Windows platform plugin, the Windows style and the image formats Qt reads itself (PNG
  # built in; GIF for the preview's animation, JPEG, ICO), against the libraries above. The
  # host's Qt 6.4.2 (qt6-base-dev-tools) gives moc, rcc, uic and the rest, so no host tool is
  # built. OpenGL stays on (desktop OpenGL, loaded at run time): the Windows platform plugin
  # does not build without it. Direct2D stays on as a feature, as the DirectWrite font engine
  # is built under it, but its platform plugin (Direct2D 1.1) is not built. Tablet events need
  # Wacom's wintab headers, which Debian's source leaves out. Every other module, and every
  # feature the window, its file and message dialogs and the tests do not use, is off, to keep
  # the build short on two processors. Accessibility stays on (screen readers).
  local off=(
    sql network dbus printsupport concurrent xml vulkan freetype zstd icu direct2d1_1 tabletevent
    # Widgets, dialogs and styles the program does not show (QMainWindow and QToolBar stay:
    # Qt Widgets' compatibility code includes them whatever is configured).
    graphicsview graphicseffect mdiarea calendarwidget datetimeedit dockwidget toolbox dial
    lcdnumber fontcombobox fontdialog colordialog wizard keysequenceedit columnview
    datawidgetmapper splashscreen undoview syntaxhighlighter scroller style_fusion
    # Documents, undo and desktop integration it has no use for.
    pdf picture textodfwriter textmarkdownreader textmarkdownwriter systemtrayicon
    sessionmanager undocommand undostack undogroup
    # Calendars other than the Gregorian, and inter-process primitives.
    jalalicalendar hijricalendar islamiccivilcalendar sharedmemory systemsemaphore
  )
  local feature features=()
  for feature in "${off[@]}"; do
    features+=("-DFEATURE_$feature=OFF")
  done
  cmake_build "$src" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
    -DINPUT_opengl=desktop -DFEATURE_opengl=ON -DFEATURE_direct2d=ON \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_testlib=ON -DFEATURE_accessibility=ON \
    -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_system_jpeg=ON \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_png=ON -DFEATURE_jpeg=ON -DFEATURE_gif=ON -DFEATURE_ico=ON "${features[@]}"
  # Qt's own terms, and those of the third-party code compiled into these modules on Windows
  # (each with its qt_attribution.json, which names its licence: the hashes' code is in the
  # public domain and has no licence file).
  licenses qt "$src/debian/copyright" "$src"/LICENSES/*.txt
  local part file
  for part in blake2 double-conversion easing harfbuzz-ng icc md4 md5 pcre2 rfc6234 sha1 \
    sha3 tinycbor; do
    for file in "$src/src/3rdparty/$part"/{LICENSE,LICENCE,COPYING,qt_attribution.json}*; do
      [ -f "$file" ] || continue
      mkdir -p "$prefix/share/licenses/qt/3rdparty/$part"
      cp "$file" "$prefix/share/licenses/qt/3rdparty/$part/"
    done
  done
}

install_translations() {
  local name version
  read -r name version _ <<<"$translations_deb"
  dpkg-deb -x "$download/${name}_${version#*:}_all.deb" "$work/$name"
  mkdir -p "$prefix/translations"
  cp "$work/$name"/usr/share/qt6/translations/*.qm "$prefix/translations/"
  licenses qt-translations "$work/$name/usr/share/doc/$name/copyright"
}

# The MinGW run-time DLLs every program and library above needs: GCC's (C++, its unwinder,
# OpenMP for libimagequant) and winpthreads, with the copyright files of their packages.
install_runtime() {
  local gcc_dir
  gcc_dir=$(dirname "$("$target-gcc-posix" -print-libgcc-file-name)")
  cp "$gcc_dir"/libstdc++-6.dll "$gcc_dir"/libgcc_s_seh-1.dll "$gcc_dir"/libgomp-1.dll \
    "/usr/$target/lib/libwinpthread-1.dll" "$prefix/bin/"
  licenses gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
  licenses mingw-w64-runtime /usr/share/doc/mingw-w64-x86-64-dev/copyright
}

step() {
  local started=$SECONDS
  log "building $1"
  "build_$1"
  echo "$1 $((SECONDS - started))" >>"$timings"
  log "$1 took $((SECONDS - started)) s"
}

started=$SECONDS
for library in zlib libpng libjpeg_turbo giflib libwebp libtiff libde265 libheif libimagequant \
  googletest qt; do
  step "$library"
done
install_translations
install_runtime
echo "total $((SECONDS - started))" >>"$timings"
mkdir -p "$prefix/share/vantrel-deps"
cp "$timings" "$prefix/share/vantrel-deps/timings"
echo "$tool_versions" >"$prefix/share/vantrel-deps/tools"
printf '%s\n' "${sources[@]}" "$translations_deb" >"$prefix/share/vantrel-deps/sources"
rm -rf "$work"
touch "$done_stamp"

# Other keys' folders, unless a run holds their lock: unfinished ones go, and of the finished
# prefixes the two newest stay besides this one (switching branches need not rebuild).
kept=0
while IFS= read -r other; do
  other_key=${other##*/}
  [[ $other_key =~ ^(work-)?[0-9a-f]{16}$ ]] || continue
  other_key=${other_key#work-}
  [ "$other_key" = "$key" ] && continue
  if [ -f "$other/.complete" ]; then
    kept=$((kept + 1))
    [ "$kept" -le 2 ] && continue
  fi
  (flock -n 7 && rm -rf "$other") 7>"$cache/$other_key.lock" || true
done < <(find "$cache" -mindepth 1 -maxdepth 1 -type d -printf '%T@ %p\n' | sort -rn | cut -d' ' -f2-)
log "done in $((SECONDS - started)) s: $prefix"
echo "$prefix"
