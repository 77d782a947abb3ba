#!/usr/bin/env bash
# Shared by run.sh and test.sh: installs the Debian packages that are missing (running
# apt-get update only then), configures and builds into build/. Sourced, not run.
# qt6-l10n-tools gives lrelease, which builds the English texts; qt6-translations-l10n Qt's own
# texts in Chinese; qt6-wayland the window on a Wayland desktop; fonts-wqy-microhei the CJK
# font the Chinese texts need. desktop-file-utils and appstream validate the desktop entry and
# the AppStream metadata in the tests; dpkg-dev's dpkg-shlibdeps gives the Debian package its
# dependencies. groff-base formats vantrel-cli's manual page, zsh and fish read its completions
# in the tests.
# clang and its run-time libraries (below) build the sanitizer and fuzz builds of test.sh (libFuzzer
# included); llvm gives llvm-symbolizer, which puts file and line into their reports.
set -euo pipefail

VANTREL_PACKAGES=(
  g++ make cmake ninja-build pkg-config
  libjpeg62-turbo-dev libgif-dev libpng-dev libtiff-dev libimagequant-dev
  libwebp-dev libheif-dev
  qt6-base-dev
  qt6-l10n-tools qt6-translations-l10n qt6-wayland
  libgtest-dev libgmock-dev libbenchmark-dev
  clang llvm
  xvfb xauth xdotool x11-utils imagemagick openbox
  fonts-wqy-microhei
  desktop-file-utils appstream dpkg-dev
  time parallel
  groff-base zsh fish
)

# The web build (scripts/web/) has its own set, installed only when a web build is asked for
# (vantrel_install_packages "${VANTREL_WEB_PACKAGES[@]}"): Debian's Emscripten (3.1.6) with the
# Node that runs its compiler and the module; dpkg-dev's dpkg-source unpacks the libraries'
# Debian sources, which it cross-builds.
VANTREL_WEB_PACKAGES=(emscripten nodejs dpkg-dev cmake ninja-build)

# Only for the Windows build (scripts/windows/, asked for by vantrel_install_windows_packages):
# the posix-thread MinGW compilers and their binutils (dlltool, windres) with the Windows
# headers and import libraries; nasm for libjpeg-turbo's SIMD code; wine and wine64 to run
# what is built (64-bit only: wine32 would need the i386 architecture); nsis's makensis for
# the installer; zip for the portable folder.
VANTREL_WINDOWS_PACKAGES=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev
  nasm
  wine wine64
  nsis zip
)

# The web stage of test.sh (scripts/web/test-page.sh) adds Debian's Chromium, which the page's tests
# drive headless, ImageMagick for its pictures and npm for puppeteer-core (scripts/web/npm.sh).
VANTREL_WEB_TEST_PACKAGES=(chromium imagemagick)

vantrel_install_web_test_packages() {
  vantrel_install_packages "${VANTREL_WEB_PACKAGES[@]}" "${VANTREL_WEB_TEST_PACKAGES[@]}"
  # A Node from outside Debian (NodeSource's) brings its own npm and conflicts with Debian's
  # package: that one only where there is no npm at all.
  command -v npm >/dev/null || vantrel_install_packages npm
}

vantrel_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || echo "$package"
  done
}

vantrel_install_packages() {
  local missing
  missing=$(vantrel_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: these packages are missing and there is no sudo: $missing" >&2; exit 1; }
    sudo=(sudo)
  fi
  echo "setup: installing $(echo $missing)" >&2
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >&2
}

vantrel_install_windows_packages() {
  vantrel_install_packages "${VANTREL_WINDOWS_PACKAGES[@]}"
}

# vantrel_configure BUILD_DIR [cmake options...]: configures BUILD_DIR, once.
vantrel_configure() {
  local dir=$1
  shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >&2
  fi
}

# vantrel_build BUILD_DIR [cmake options...]: configures BUILD_DIR and builds all of it.
vantrel_build() {
  vantrel_configure "$@"
  cmake --build "$1" >&2
}

# A script that installs a set of its own (scripts/web/) takes the functions only.
[ "${VANTREL_SETUP_FUNCTIONS_ONLY:-0}" = 1 ] && return 0
vantrel_install_packages "${VANTREL_PACKAGES[@]}"
# The sanitizer and libFuzzer run-times are packaged by clang's major version (14 on
# Debian 12, 19 on Debian 13), so that one is asked for once clang is there.
vantrel_install_packages "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
