#!/usr/bin/env bash
# The same set-up as run.sh, then every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
vantrel_build build
jobs=$(nproc)

echo "== tests" >&2
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j"$jobs" -LE xvfb
if ctest --test-dir build -N -L xvfb | grep -q 'Total Tests: [1-9]'; then
  echo "== real-window tests (Xvfb)" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure -L xvfb
fi
