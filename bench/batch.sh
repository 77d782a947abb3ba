#!/usr/bin/env bash
# Times a batch of avatars three ways, on the same pictures, at 1, 2, 4, 8 and all the
# processors this script may use (each way run under taskset on the first P of them):
#   loop   one `vantrel-cli make` process per picture, one after the other
#   xargs  one `vantrel-cli make` process per picture, P at a time (xargs -P P)
#   batch  one `vantrel-cli make --from-list LIST --output-dir DIR` (-j defaults to P)
# and prints pictures per second (the median of REPS runs) and the batch's lead over the
# loop and over xargs. The pictures are COUNT (300) copies of twelve made here, JPEG, PNG
# and BMP from 0.06 to 12 megapixels, under distinct names.
#
#   bench/batch.sh                  # Release build in build-batch-bench/, 3 runs each
#   REPS=5 COUNT=500 bench/batch.sh
#   BUILD_DIR=/tmp/b bench/batch.sh
#
# Goal: with 16 processors, the batch at least 8 times the loop and at least as fast as the
# best xargs -P. A measurement, not a test: it exits 0 whatever the figures, and 1 only
# when a command fails or the batch's GIFs differ from the single makes'.
set -euo pipefail
shopt -s inherit_errexit  # a failing make inside a timed run ends the script

# shellcheck source-path=SCRIPTDIR source=lib.sh
source "$(dirname "$0")/lib.sh" batch.sh
build=${BUILD_DIR:-$root/build-batch-bench}
reps=${REPS:-3}
count=${COUNT:-300}

for tool in convert taskset xargs; do
  if ! command -v "$tool" >/dev/null; then
    echo "batch.sh: $tool is needed (imagemagick, util-linux, findutils)" >&2
    exit 1
  fi
done

bench_is_release "$build" || bench_configure "$build"
bench_build "$build" vantrel-cli vantrel_artwork
cli=$build/out/vantrel-cli

# ---- pictures

data=$build/batch-data
if [ ! -f "$data/stamp" ] || [ "$(cat "$data/stamp")" != "$count" ]; then
  rm -rf "$data"
  mkdir -p "$data/base" "$data/pictures"
  # Plasma: photo-like, so neither decoding nor colour counting gets an easy picture.
  i=0
  for picture in 320x240:jpg 640x480:jpg 800x600:jpg 1024x768:jpg 1155x866:jpg 1600x1200:jpg \
    1920x1080:jpg 4000x3000:jpg 500x500:png 1200x900:png 200x300:bmp 800x600:bmp; do
    size=${picture%%:*} ext=${picture##*:}
    convert -size "$size" -seed $((20 + i)) plasma:fractal -quality 90 "$data/base/$i.$ext"
    i=$((i + 1))
  done
  mapfile -t bases < <(ls "$data/base")
  for ((n = 0; n < count; n++)); do
    base=${bases[n % ${#bases[@]}]}
    cp "$data/base/$base" "$data/pictures/p$n.${base##*.}"
  done
  echo "$count" >"$data/stamp"
fi
list=$data/list.txt
find "$data/pictures" -type f | sort >"$list"
pictures=$(wc -l <"$list")

bench_work_dir
# The xargs lines: "PICTURE -o OUTPUT", one make each (the paths hold no blanks).
xargs_list=$work/xargs.txt
while IFS= read -r p; do
  name=$(basename "${p%.*}")
  echo "$p -o $work/xargs/$name.gif"
done <"$list" >"$xargs_list"

# The processors this script may use, in order; the first P of them for each level.
mapfile -t cpus < <(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
all=${#cpus[@]}
levels=()
for p in 1 2 4 8; do [ "$p" -lt "$all" ] && levels+=("$p"); done
levels+=("$all")

now_us() { echo $(($(date +%s%N) / 1000)); }

# run_way WAY P: one timed run of WAY on the first P processors, in microseconds.
run_way() {
  local way=$1 p=$2 set start
  set=$(IFS=,; echo "${cpus[*]:0:p}")
  rm -rf "${work:?}/$way"
  mkdir -p "$work/$way"
  start=$(now_us)
  case $way in
    loop)
      while IFS= read -r pic; do
        name=${pic##*/} name=${name%.*}
        taskset -c "$set" "$cli" make -q "$pic" -o "$work/loop/$name.gif"
      done <"$list"
      ;;
    xargs) taskset -c "$set" xargs -P "$p" -L 1 "$cli" make -q <"$xargs_list" ;;
    batch) taskset -c "$set" "$cli" make -q --from-list "$list" --output-dir "$work/batch" ;;
  esac
  echo $(($(now_us) - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "vantrel-cli make: a batch against one process per picture, $pictures pictures (12 distinct, 0.06-12 MP)"
echo "median of $reps runs each, build in $build; $all processors of $(nproc --all); $(uname -sr)"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf "%5s %12s %12s %12s %10s %10s\n" P "loop pic/s" "xargs pic/s" "batch pic/s" "vs loop" "vs xargs"
best_xargs=0
for p in "${levels[@]}"; do
  declare -A rate=()
  for way in loop xargs batch; do
    times=()
    for ((r = 0; r < reps; r++)); do times+=("$(run_way "$way" "$p")"); done
    us=$(printf '%s\n' "${times[@]}" | median)
    rate[$way]=$(awk -v n="$pictures" -v us="$us" 'BEGIN { printf "%.1f", n / (us / 1e6) }')
  done
  # Every GIF of the batch is the single make's.
  if [ "$(find "$work/batch" -name '*.gif' | wc -l)" != "$pictures" ] || ! diff -r "$work/batch" "$work/xargs" >/dev/null || ! diff -r "$work/batch" "$work/loop" >/dev/null; then
    echo "batch.sh: the batch's GIFs differ from the single makes' at P=$p" >&2
    exit 1
  fi
  awk -v p="$p" -v l="${rate[loop]}" -v x="${rate[xargs]}" -v b="${rate[batch]}" \
    'BEGIN { printf "%5d %12.1f %12.1f %12.1f %9.1fx %9.2fx\n", p, l, x, b, b / l, b / x }'
  best_xargs=$(awk -v a="$best_xargs" -v b="${rate[xargs]}" 'BEGIN { print (b > a ? b : a) }')
  last_loop=${rate[loop]} last_batch=${rate[batch]}
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v l="$last_loop" -v b="$last_batch" -v x="$best_xargs" -v p="$all" 'BEGIN {
  printf "at %d processors: batch %.1fx the loop (goal 8x: %s), %.2fx the best xargs -P (goal 1x: %s)\n",
    p, b / l, (b / l >= 8 ? "met" : "missed"), b / x, (b / x >= 1 ? "met" : "missed")
}'
