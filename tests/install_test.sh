#!/bin/sh
# make install into a scratch prefix puts the program and its companion, their manual pages and
# the licence there; make uninstall then leaves the prefix as empty as it was.
# Usage: tests/install_test.sh SOURCE_DIR BUILD_DIR
set -eu
source_dir=$1
build_dir=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
make -s -C "$source_dir" install PREFIX="$prefix" BUILD_DIR="$build_dir" > /dev/null
for file in bin/loopfinder bin/loopfinder-names share/man/man1/loopfinder.1.gz \
            share/man/man1/loopfinder-names.1.gz share/doc/loopfinder/LICENSE \
            share/doc/loopfinder/examples/named-edges.txt; do
    [ -f "$prefix/$file" ] || { echo "make install left out $file"; exit 1; }
done
make -s -C "$source_dir" uninstall PREFIX="$prefix" BUILD_DIR="$build_dir" > /dev/null
left=$(find "$prefix" -mindepth 1)
[ -z "$left" ] || { echo "make uninstall left behind:"; echo "$left"; exit 1; }
echo "install and uninstall: passed"
