#!/usr/bin/env bash
# The web page's speed and size: the time of an avatar in the web module under Node and in
# the real page in Debian's Chromium headless, against the native Release `vantrel-cli make`
# (a whole process) on the same pictures, made here:
#   (a) 640 x 480, (b) 1 megapixel (1155 x 866), (c) 12 megapixels (4000 x 3000), JPEGs;
# the module's start-up (Node: creating it; the page: its load until the worker is ready);
# in the page, the time from choosing the picture to the panel showing it and from Save to
# the avatar shown, on a page loaded afresh; and the download's size, every file of
# build-web/site/ compressed with gzip -9.
#
#   bench/web.sh                  # native Release build in build-make-bench/, 7 timed runs
#   REPS=15 bench/web.sh
#
# Goals: an avatar of the 12-megapixel photo in the browser at most 1.5x native make's time;
# the first avatar within one second of choosing the picture; the download at most 600 KB
# gzipped. This is a measurement, not a test: it exits 0 whatever the figures, 1 only when a
# command fails.
set -euo pipefail

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" web.sh
build=${BUILD_DIR:-$root/build-make-bench}
reps=${REPS:-7}
command -v convert >/dev/null || { echo "web.sh: ImageMagick's convert is needed" >&2; exit 1; }

# ---- builds: native, the page, the browser's packages

bench_is_release "$build" || bench_configure "$build"
bench_build "$build" vantrel-cli vantrel_artwork
"$root/scripts/web/build.sh" --target vantrel_site >/dev/null 2>&1
site=$root/build-web/site
VANTREL_SETUP_FUNCTIONS_ONLY=1 source "$root/scripts/setup.sh"
vantrel_install_web_test_packages
npm_folder=$("$root/scripts/web/npm.sh")

bench_work_dir
data=$build/web-data
if [ ! -f "$data/stamp" ]; then
  rm -rf "$data"
  mkdir -p "$data"
  convert -size 640x480 -seed 10 plasma:fractal -quality 90 "$data/photo-640x480.jpg"
  convert -size 1155x866 -seed 11 plasma:fractal -quality 90 "$data/photo-1mp.jpg"
  convert -size 4000x3000 -seed 12 plasma:fractal -quality 90 "$data/photo-12mp.jpg"
  touch "$data/stamp"
fi
pictures=("$data/photo-640x480.jpg" "$data/photo-1mp.jpg" "$data/photo-12mp.jpg")
mkdir -p "$work/home" "$work/tmp"
export HOME=$work/home TMPDIR=$work/tmp

# ---- native: whole processes

declare -A native
for picture in "${pictures[@]}"; do
  name=$(basename "$picture" .jpg)
  # shellcheck disable=SC2034 # read by name in measure_commands
  cmd_native=("$build/out/vantrel-cli" make --quiet "$picture" -o "$work/$name.gif")
  declare -A wall_us=() cpu_us=() peak_kib=()
  measure_commands "$name" native
  native[$name]=${wall_us[native]}
done

# ---- Node and Chromium

node --no-experimental-fetch "$root/bench/web/module.cjs" "$site" "$reps" "${pictures[@]}" >"$work/node.out"
node "$root/bench/web/page.mjs" "$site" "$npm_folder" "$work" "$reps" "${pictures[@]}" >"$work/page.out"

ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }
echo "Avatars (median of $reps; native: the whole process of vantrel-cli make, Release; Node and"
echo "Chromium: the module's call, in Chromium through the page's worker, Save to the avatar shown)"
echo
echo "| picture | native make ms | Node ms | Chromium ms | Chromium / native |"
echo "|---|---|---|---|---|"
for picture in "${pictures[@]}"; do
  name=$(basename "$picture" .jpg)
  in_node=$(awk -v p="$picture" '$1 == "avatar" && $2 == p { print $3 }' "$work/node.out")
  in_page=$(awk -v p="$picture" '$1 == "page" && $2 == p { print $10 }' "$work/page.out")
  ratio=$(awk -v a="$in_page" -v b="${native[$name]}" 'BEGIN { printf "%.2f", a / (b / 1000) }')
  echo "| $name | $(ms "${native[$name]}") | $in_node | $in_page | ${ratio}x |"
done
echo
echo "The page loaded afresh for each picture (ms): the module ready after the page's start, the"
echo "picture chosen to the panel showing it, and the first Save to the avatar shown"
echo
echo "| picture | module ready | panel | first avatar | panel + first avatar |"
echo "|---|---|---|---|---|"
while read -r _ picture _ ready _ panel _ first _ _; do
  sum=$(awk -v a="$panel" -v b="$first" 'BEGIN { printf "%.1f", a + b }')
  echo "| $(basename "$picture" .jpg) | $ready | $panel | $first | $sum |"
done <"$work/page.out"
echo
echo "Module start under Node: $(awk '$1 == "start" { print $2 }' "$work/node.out") ms"
echo
echo "The download (build-web/site/, gzip -9):"
echo
echo "| file | bytes | gzipped |"
echo "|---|---|---|"
total=0
total_raw=0
for file in "$site"/*; do
  raw=$(stat -c %s "$file")
  packed=$(gzip -9c "$file" | wc -c)
  total=$((total + packed))
  total_raw=$((total_raw + raw))
  echo "| $(basename "$file") | $raw | $packed |"
done
echo "| all | $total_raw | $total ($(awk -v b="$total" 'BEGIN { printf "%.1f KB, %.1f KiB", b / 1000, b / 1024 }')) |"
