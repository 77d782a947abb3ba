#!/bin/sh
# Keeps the folders of a source tree layered. Every `#include "folder/name"` in a file of
# another folder is an edge from the file's folder to the included file's folder (sub-folders
# such as platform/compat are folders of their own). The check fails when the edges run in a
# circle, or when a file outside app/ includes app/: app/ only wires the program together, so
# nothing may build on it.
#
# With a LAYERS file every folder has its place: one layer a line, the top first, the folders
# of a layer separated by blanks ('#' begins a comment). A folder may include only folders of
# the layers below its own, and a folder of the tree that the file does not name fails the
# check, so that a new folder is given its place when it is made. (An include of a folder the
# tree does not hold, a generated header's, is no edge.)
#
# usage: IncludeLayers.sh SOURCE_FOLDER [LAYERS]
set -eu
source_folder=${1:?usage: IncludeLayers.sh SOURCE_FOLDER [LAYERS]}
layers=${2:-}
edges=$(mktemp)
loop=$(mktemp)
places=$(mktemp)
trap 'rm -f "$edges" "$loop" "$places"' EXIT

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

if [ -n "$layers" ]; then
    # "folder layer" for every folder the file names, the top layer 1.
    sed 's/#.*//' "$layers" | awk 'NF { ++layer; for (i = 1; i <= NF; ++i) print $i, layer }' >"$places"
    unplaced=$(cd "$source_folder" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort |
        while read -r folder; do
            if [ -n "$(find "$folder" -maxdepth 1 -type f | head -n 1)" ] &&
                ! awk -v f="$folder" '$1 == f { found = 1 } END { exit !found }' "$places"; then
                echo "$folder"
            fi
        done)
    if [ -n "$unplaced" ]; then
        echo "these folders have no place in $layers:"
        echo "$unplaced" | sed 's/^/  /'
        status=1
    fi
    upward=$(awk 'NR == FNR { layer[$1] = $2; next }
                  ($1 in layer) && ($2 in layer) && layer[$2] <= layer[$1] {
                      print "  " $3 " includes " $2 "/ (layer " layer[$2] ", not below " $1 "/, layer " layer[$1] ")"
                  }' "$places" "$edges")
    if [ -n "$upward" ]; then
        echo "includes that do not go down the layers of $layers:"
        echo "$upward"
        status=1
    fi
fi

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
    summary="$(cut -d' ' -f1,2 "$edges" | LC_ALL=C sort -u | wc -l) folder dependencies, no circle, app/ included by app/ only"
    if [ -n "$layers" ]; then summary="$summary, every folder in its layer"; fi
    echo "$summary"
fi
exit "$status"
