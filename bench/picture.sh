#!/bin/sh
# Whole-program measurement of a run whose picture is large: the complete graph on N nodes with
# the chain 1..N (143 nodes: 10,011 loops, a 401,380-row graph.png). Prints the wall time and
# peak memory of the whole process and the size of the picture.
# Usage: bench/picture.sh PROGRAM [N] [SCRATCH_DIR]
set -eu
program=$(realpath "${1:?usage: picture.sh PROGRAM [N] [SCRATCH_DIR]}")
n=${2:-143}
scratch=${3:-build/bench-picture}
here=$(dirname "$0")

mkdir -p "$scratch"
"$here/make_complete_graph.sh" "$n" > "$scratch/Data.txt"
cd "$scratch"
rm -f graph.png

/usr/bin/time -f '%e s wall, %M KiB peak' -o loopfinder.time "$program" > trace.txt

loops=$(grep -c '^ • Loop' trace.txt)
echo "complete graph of $n nodes: $loops loops, graph.png of $(wc -c < graph.png) bytes"
echo "loopfinder: $(cat loopfinder.time)"
rm -f trace.txt
