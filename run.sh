#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vantrel; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vantrel_build build
exec build/out/vantrel "$@"
