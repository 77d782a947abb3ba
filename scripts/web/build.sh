#!/usr/bin/env bash
# The web build: its libraries (scripts/web/deps.sh, cached outside the checkout), then the
# web preset's configure and build into build-web/: the Qt-free core and vantrel-cli for
# WebAssembly (build-web/out/vantrel-cli.js with its .wasm and the artwork in img/, run with
# `node --no-experimental-fetch build-web/out/vantrel-cli.js make ...`). Extra arguments go to
# the build (a --target, say). VANTREL_WEB_JOBS compilers at once (by default the processors
# the script may run on).
set -euo pipefail
cd "$(dirname "$0")/../.."

VANTREL_WEB_DEPS=$(scripts/web/deps.sh)
export VANTREL_WEB_DEPS
# Configured once; a new libraries folder (deps.sh changed) configures again.
if [ ! -f build-web/build.ninja ] ||
  ! grep -qxF "VANTREL_WEB_DEPS:PATH=$VANTREL_WEB_DEPS" build-web/CMakeCache.txt; then
  cmake --preset web >&2
fi
cmake --build --preset web -j "${VANTREL_WEB_JOBS:-$(nproc)}" "$@" >&2
