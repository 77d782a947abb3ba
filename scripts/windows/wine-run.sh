#!/usr/bin/env bash
# wine-run.sh [--dlls DIR]... PROGRAM [ARGS...]: runs a Windows program under wine with each
# DIR on its DLL search path (WINEPATH) and its exit status as this script's. The prefix is
# WINEPREFIX; unset, it is the user's own one for the Windows build,
# ${XDG_CACHE_HOME:-~/.cache}/vantrel/wine-prefix, made by wine-prefix.sh on first use.
# Without --dlls, VANTREL_WINDOWS_DEPS/bin (the cross-built libraries) is searched when set.
# This is the CMake toolchain file's emulator: build steps and tests run Windows programs
# through it. WINEDEBUG is -all unless set.
# wine keeps its server's socket in a folder under TMPDIR (/tmp when unset) that outlives the
# run: a test stage sets TMPDIR to a folder of its own for every wine command it runs (this
# one, wine-prefix.sh and wineserver alike, or they would not find one another's server).
set -euo pipefail
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dlls=()
while [ $# -gt 0 ] && [ "$1" = --dlls ]; do
  dlls+=("$2")
  shift 2
done
[ $# -gt 0 ] || { echo "usage: wine-run.sh [--dlls DIR]... PROGRAM [ARGS...]" >&2; exit 2; }
if [ ${#dlls[@]} -eq 0 ] && [ -n "${VANTREL_WINDOWS_DEPS:-}" ]; then
  dlls=("$VANTREL_WINDOWS_DEPS/bin")
fi

export WINEDEBUG=${WINEDEBUG:--all} WINEARCH=win64
# Without a console (wine's standard streams are the host's pipes and files) Qt sends its
# messages, and Qt Test its whole report, to the debugger (OutputDebugString), where nobody
# reads them; this sends them to the standard streams.
export QT_FORCE_STDERR_LOGGING=${QT_FORCE_STDERR_LOGGING:-1}
# wine keeps the host's QT_* variables (meant for the host's Qt) from Windows programs and
# passes WINEQT_* ones on as QT_*: the caller's QT_QPA_PLATFORM and the rest go through.
for name in $(compgen -e); do
  case $name in
    QT_*) export "WINE$name=${!name}" ;;
  esac
done
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml=;winemenubuilder.exe=d"}
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX=${XDG_CACHE_HOME:-$HOME/.cache}/vantrel/wine-prefix
  if [ ! -f "$WINEPREFIX/.vantrel-prefix" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    # One maker at a time; the others wait and then find it made.
    exec 8>"$WINEPREFIX.lock"
    flock 8
    if [ ! -f "$WINEPREFIX/.vantrel-prefix" ]; then
      rm -rf "$WINEPREFIX"
      "$script_dir/wine-prefix.sh" "$WINEPREFIX" >/dev/null
    fi
    exec 8>&-
  fi
fi
export WINEPREFIX

# WINEPATH takes Windows paths: the host's / is drive Z: in every prefix.
path=
for dir in "${dlls[@]}"; do
  dir=$(cd "$dir" && pwd)
  path+="${path:+;}Z:${dir//\//\\}"
done
export WINEPATH="$path${WINEPATH:+;$WINEPATH}"
exec wine "$@"
