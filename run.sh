#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vantrel; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
# Only what running needs: the program, vantrel-cli beside it and the artwork in img/ (the
# skin and the work folder r/ come with the program). test.sh builds the rest.
vantrel_configure build
cmake --build build --target vantrel vantrel-cli vantrel_artwork >&2
exec build/out/vantrel "$@"
