#!/usr/bin/env bash
# The libraries of the web build, cross-built with Debian's Emscripten from Debian 12's own
# source packages (the versions pinned below) and installed as static libraries with their
# headers under a cache folder outside the checkout:
#
#     ${XDG_CACHE_HOME:-~/.cache}/vantrel/web-deps/KEY/{include,lib}
#
# KEY is a hash of this script (which pins the sources by their .dsc's SHA-256), of the
# emulator it configures with and of the installed compiler's packages, so a later run with
# the same of each finds the folder and does nothing, and a fresh machine builds it all.
# Prints the folder on standard output (the web preset reads it from VANTREL_WEB_DEPS);
# everything else goes to standard error. Installs the packages of the web build when they
# are missing (scripts/setup.sh).
#
#     VANTREL_WEB_DEPS=$(scripts/web/deps.sh)
#
# VANTREL_WEB_JOBS sets how many compilers run at once (by default the processors the
# script may run on).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
emulator="$here/node-emulator.sh"

# The sources: Debian 12's main archive at its point release (the security archive serves
# no sources), checked against the .dsc hashes below after apt has checked them against the
# archive's signed index. A point release that replaces one of these versions removes it
# from the archive: the pin (and so the key) then moves to the new version.
archive=http://deb.debian.org/debian
suite=bookworm
sources=(
  "zlib=1:1.2.13.dfsg-1 3fa1e6b2fc525062aa88207dda52fed8e045373c809d362fe8a2bfbf7cf515a8"
  "libjpeg-turbo=1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
  "libpng1.6=1.6.39-2+deb12u5 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188"
  "giflib=5.2.1-2.5+deb12u1 5206a92fd4a057768f429033a3a80bc1e06453f6c60dfec243d8188fa6ade3f4"
  "libwebp=1.2.4-0.2+deb12u1 d9ed0b59e2010f255c28d0869fd15b31f9b08aed757bfc91862d43aa9ec1aa99"
  "libimagequant=2.17.0-1 291adb19e38f80f1c7994977c24c9128d700a9be29970b29d6b250a63fe8607f"
)

# Built as the module is: optimised, with the 128-bit vector instructions every current
# browser runs (the compiler's own use of them; none of these libraries has wasm code of its
# own), single-threaded, no assertions.
cflags=(-O3 -msimd128 -DNDEBUG)
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
# emcc's JavaScript optimiser needs the Node modules Debian installs there.
export NODE_PATH=/usr/share/nodejs
jobs=${VANTREL_WEB_JOBS:-$(nproc)}

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/vantrel/web-deps"

# The compiler's packages, as installed now (an empty line for one that is not).
compiler_versions() {
  local package
  for package in emscripten binaryen clang-14 lld-14; do
    dpkg-query -W -f='${Package}=${Version}\n' "$package" 2>/dev/null || echo "$package="
  done
}

cache_key() {
  { cat "$0" "$emulator"; compiler_versions; } | sha256sum | cut -c1-16
}

# The folder of a complete build for the current key, printed and the script ended, if
# there is one.
finish_if_built() {
  prefix="$cache_root/$(cache_key)"
  if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
  fi
}

finish_if_built
# Only what this script needs: the rest of the project's set is not.
VANTREL_SETUP_FUNCTIONS_ONLY=1 source "$repo/scripts/setup.sh"
vantrel_install_packages "${VANTREL_WEB_PACKAGES[@]}"
finish_if_built

mkdir -p "$cache_root"
# One build of a key at a time: a second run waits, then finds the first one's folder.
exec 9>"$prefix.lock"
flock 9
finish_if_built

echo "web-deps: building the libraries into $prefix" >&2
work=$(mktemp -d "$prefix.build.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/log"
stage="$work/prefix"
mkdir -p "$stage/include" "$stage/lib"

# run DESCRIPTION COMMAND...: the command's output into the log, shown only when it fails.
run() {
  local what=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    echo "web-deps: $what failed:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
}

fetch_sources() {
  # A sources list of our own, with its own index and cache: the system's lists and its
  # sources stay as they are, and the deb-src lines go with the work folder.
  local apt="$work/apt" spec
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$work/sources"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $suite main" \
    >"$apt/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
               -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  run "reading the sources index of $archive $suite" apt-get "${apt_options[@]}" update
  local wanted=()
  for spec in "${sources[@]}"; do wanted+=("${spec%% *}"); done
  (cd "$work/sources" && run "fetching ${wanted[*]}" apt-get "${apt_options[@]}" source --download-only "${wanted[@]}")
  for spec in "${sources[@]}"; do
    local name=${spec%%=*} version=${spec#*=}
    version=${version%% *}
    local dsc="${name}_${version#*:}.dsc"
    echo "${spec##* }  $dsc" >>"$work/sources/pins"
    dsc_files+=("$dsc")
  done
  (cd "$work/sources" && run "checking the sources against their pinned hashes" sha256sum -c pins)
  # Unpacked with Debian's patches applied (dpkg-source checks every file against the .dsc).
  local dsc
  for dsc in "${dsc_files[@]}"; do
    (cd "$work/sources" && run "unpacking $dsc" dpkg-source -x "$dsc")
  done
}

# source_dir PACKAGE: the unpacked tree of a source package.
source_dir() {
  local found=("$work/sources/$1"-[0-9]*/)
  echo "${found[0]%/}"
}

# archive_sources LIBRARY SOURCE_DIR FILE...: compiles the files (relative to SOURCE_DIR)
# side by side into lib/libLIBRARY.a, for the libraries without a build that cross-compiles;
# the headers installed so far are seen (libpng's zlib.h).
archive_sources() {
  local library=$1 dir=$2
  shift 2
  local objects="$work/objects/$library" files=("$@") archived=() i
  mkdir -p "$objects"
  for i in "${!files[@]}"; do archived+=("$objects/${files[i]//\//_}.o"); done
  # Three arguments a compiler: SOURCE -o OBJECT.
  for i in "${!files[@]}"; do printf '%s\n-o\n%s\n' "$dir/${files[i]}" "${archived[i]}"; done |
    run "compiling $library" xargs -d '\n' -n 3 -P "$jobs" emcc "${cflags[@]}" -I"$dir" -I"$stage/include" -c
  run "archiving $library" emar rcs "$stage/lib/lib$library.a" "${archived[@]}"
}

# cmake_library NAME SOURCE_DIR TARGET... -- CMAKE_OPTION...: configures the source's own
# CMake build with the toolchain and builds only TARGETs.
cmake_library() {
  local name=$1 dir=$2
  shift 2
  local targets=()
  while [ "$1" != -- ]; do targets+=("$1"); shift; done
  shift
  local build="$work/build/$name"
  run "configuring $name" cmake -S "$dir" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="${cflags[*]}" -DBUILD_SHARED_LIBS=OFF "$@"
  run "building $name" cmake --build "$build" -j "$jobs" --target "${targets[@]}"
}

build_zlib() {
  # The Debian tarball lacks win32/, which zlib's CMake file names for every build: its
  # sources are compiled as they are (gz* left out: nothing here reads .gz files).
  local dir
  dir=$(source_dir zlib)
  archive_sources z "$dir" adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c \
    inftrees.c trees.c uncompr.c zutil.c
  cp "$dir/zlib.h" "$dir/zconf.h" "$stage/include/"
}

build_libjpeg_turbo() {
  local dir build="$work/build/libjpeg-turbo"
  dir=$(source_dir libjpeg-turbo)
  # The libjpeg 6.2 interface, as Debian's libjpeg62-turbo; no SIMD code (it has none for wasm).
  cmake_library libjpeg-turbo "$dir" jpeg-static -- -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
  cp "$build/libjpeg.a" "$stage/lib/"
  cp "$build/jconfig.h" "$dir/jpeglib.h" "$dir/jmorecfg.h" "$dir/jerror.h" "$stage/include/"
}

build_libpng() {
  # With libpng's default configuration (its prebuilt pnglibconf.h, as Debian's build
  # generates it) and its portable filters.
  local dir
  dir=$(source_dir libpng1.6)
  cp "$dir/scripts/pnglibconf.h.prebuilt" "$dir/pnglibconf.h"
  archive_sources png16 "$dir" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c \
    pngrtran.c pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  ln -s libpng16.a "$stage/lib/libpng.a"
  cp "$dir/png.h" "$dir/pngconf.h" "$dir/pnglibconf.h" "$stage/include/"
}

build_giflib() {
  # giflib has only a Makefile for the host: its library's sources, as the Makefile lists them.
  local dir
  dir=$(source_dir giflib)
  archive_sources gif "$dir" dgif_lib.c egif_lib.c gifalloc.c gif_err.c gif_font.c gif_hash.c \
    openbsd-reallocarray.c
  cp "$dir/gif_lib.h" "$stage/include/"
}

build_libwebp() {
  # The decoder and the demuxer, as libwebp's makefile.unix lists their files, without the
  # variants for other processors' SIMD (empty here) and without threads. (Its CMake build
  # spends a minute checking for the tools' libraries.)
  local dir
  dir=$(source_dir libwebp)
  archive_sources webp "$dir" \
    src/dec/{alpha_dec,buffer_dec,frame_dec,idec_dec,io_dec,quant_dec,tree_dec,vp8_dec,vp8l_dec,webp_dec}.c \
    src/dsp/{alpha_processing,cpu,dec,dec_clip_tables,filters,lossless,rescaler,upsampling,yuv}.c \
    src/utils/{bit_reader_utils,color_cache_utils,filters_utils,huffman_utils,quant_levels_dec_utils}.c \
    src/utils/{random_utils,rescaler_utils,thread_utils,utils}.c
  archive_sources webpdemux "$dir" src/demux/anim_decode.c src/demux/demux.c
  mkdir -p "$stage/include/webp"
  cp "$dir/src/webp/decode.h" "$dir/src/webp/demux.h" "$dir/src/webp/mux_types.h" "$dir/src/webp/types.h" \
    "$stage/include/webp/"
}

build_libimagequant() {
  # Its sources as its CMake file lists them, without OpenMP (the module has one thread).
  local dir
  dir=$(source_dir libimagequant)
  archive_sources imagequant "$dir" libimagequant.c blur.c mediancut.c mempool.c nearest.c pam.c kmeans.c
  cp "$dir/libimagequant.h" "$stage/include/"
}

# step FUNCTION: runs it and says how long it took.
step() {
  local start=$SECONDS
  "$1"
  echo "web-deps: ${1#build_} $((SECONDS - start)) s" >&2
}

dsc_files=()
step fetch_sources
step build_zlib
step build_libjpeg_turbo
step build_libpng
step build_giflib
step build_libwebp
step build_libimagequant

{
  echo "# Built by scripts/web/deps.sh from Debian's sources:"
  printf '%s\n' "${sources[@]%% *}"
  compiler_versions
} >"$stage/.complete"
mv "$stage" "$prefix"
echo "web-deps: done" >&2
echo "$prefix"
