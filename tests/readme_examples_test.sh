#!/bin/sh
# The README shows what the programs print; this runs every ```console block of it for real and
# fails when the output differs. In a block, a line "$ COMMAND" is a command and the lines after
# it are what it prints, standard error included. Each block runs in a scratch folder holding a
# copy of examples/, with the built loopfinder and loopfinder-names first on the PATH. A run's
# duration varies, so an "Algorithm took ..." line matches any duration.
# Usage: tests/readme_examples_test.sh SOURCE_DIR PROGRAM_DIR
set -eu
source_dir=$1
program_dir=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-readme.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
blocks=$(awk -v out="$scratch" '
    /^```console$/ { block++; inside = 1; printf "" > (out "/" block ".expected"); next }
    inside && /^```$/ { inside = 0; next }
    inside && /^\$ / { print substr($0, 3) > (out "/" block ".sh"); next }
    inside { print > (out "/" block ".expected") }
    END { print block + 0 }' "$source_dir/README.md")
[ "$blocks" -gt 0 ] || { echo "README.md has no console block to check"; exit 1; }
any_duration='s/^Algorithm took .*\.$/Algorithm took (any duration)./'
failed=0
block=1
while [ "$block" -le "$blocks" ]; do
    mkdir "$scratch/$block"
    cp -R "$source_dir/examples" "$scratch/$block/examples"
    (cd "$scratch/$block" && PATH="$program_dir:$PATH" sh "$scratch/$block.sh" > ../actual 2>&1) || true
    sed "$any_duration" "$scratch/actual" > "$scratch/$block.actual"
    sed "$any_duration" "$scratch/$block.expected" > "$scratch/$block.wanted"
    if ! diff -u "$scratch/$block.wanted" "$scratch/$block.actual"; then
        echo "README.md console block $block: the output above differs from a real run"
        echo "(lines with - are the README's, lines with + the program's)"
        failed=1
    fi
    block=$((block + 1))
done
[ "$failed" -eq 0 ] && echo "README examples: $blocks blocks, all as printed"
exit "$failed"
