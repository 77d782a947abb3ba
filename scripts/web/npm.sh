#!/usr/bin/env bash
# The npm packages of the web stage and bench/web.sh (web/test/package.json: puppeteer-core,
# without a browser of its own, and axe-core), installed exactly as web/test/package-lock.json
# pins them into build-web/npm/, not the checkout. Nothing is done when that folder already
# holds what the lock file names. Prints the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
folder=$root/build-web/npm
lock=$root/web/test/package-lock.json
if [ -d "$folder/node_modules" ] && cmp -s "$lock" "$folder/package-lock.json" &&
  cmp -s "$root/web/test/package.json" "$folder/package.json"; then
  echo "$folder"
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "npm.sh: npm is needed (scripts/setup.sh: vantrel_install_web_test_packages)" >&2
  exit 1
fi
rm -rf "$folder"
mkdir -p "$folder"
cp "$root/web/test/package.json" "$lock" "$folder/"
# The browser is Debian's Chromium: puppeteer's own download is skipped, and no package's
# install scripts run.
(cd "$folder" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error >&2)
echo "$folder"
