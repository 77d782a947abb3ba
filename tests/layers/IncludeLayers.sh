#!/bin/sh
# Keeps the folders of a source tree layered. Every `#include "folder/name"` in a file of
# another folder is an edge from the file's folder to the included file's folder (sub-folders
# such as platform/compat are folders of their own). The check fails when the edges run in a
# circle, or when a file outside app/ includes app/: app/ only wires the program together, so
# nothing may build on it.
#
# usage: IncludeLayers.sh SOURCE_FOLDER
set -eu
source_folder=${1:?usage: IncludeLayers.sh SOURCE_FOLDER}
edges=$(mktemp)
loop=$(mktemp)
trap 'rm -f "$edges" "$loop"' EXIT

# One line per include that leaves its folder: "from to file".
find "$source_folder" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.S' -o -name '*.in' \) |
    LC_ALL=C sort |
    while read -r file; do
        from=$(dirname "${file#"$source_folder"/}")
        sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file" |
            while read -r included; do
                to=$(dirname "$included")
                if [ "$to" != "$from" ]; then echo "$from $to ${file#"$source_folder"/}"; fi
            done
    done >"$edges"

status=0

outside_app=$(awk '($2 == "app" || $2 ~ /^app\//) && !($1 == "app" || $1 ~ /^app\//)' "$edges")
if [ -n "$outside_app" ]; then
    echo "only app/ may include app/; these files do:"
    echo "$outside_app" | awk '{ print "  " $3 " includes " $2 "/" }'
    status=1
fi

if ! cut -d' ' -f1,2 "$edges" | LC_ALL=C sort -u | tsort >/dev/null 2>"$loop"; then
    # tsort names the folders of one circle, one a line, after its own message.
    folders=$(grep -v 'contains a loop' "$loop" | sed 's/^tsort: *//' | tr '\n' ' ')
    echo "the folders ${folders}include each other in a circle; the includes between them:"
    for from in $folders; do
        for to in $folders; do
            awk -v from="$from" -v to="$to" '$1 == from && $2 == to { print "  " $3 " includes " to "/" }' "$edges"
        done
    done | uniq
    status=1
fi

if [ "$status" -eq 0 ]; then
    echo "$(cut -d' ' -f1,2 "$edges" | LC_ALL=C sort -u | wc -l) folder dependencies, no circle, app/ included by app/ only"
fi
exit "$status"
