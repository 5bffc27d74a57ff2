#!/bin/sh
# Whole-program measurement on the ring workload: runs loopfinder with standard output in a
# file, then copies that file with cat on the same disk, and prints the search time that
# loopfinder reports, its peak memory, and the time of the copy.
# Usage: bench/ring.sh PROGRAM [N] [SCRATCH_DIR]
set -eu
program=$(realpath "${1:?usage: ring.sh PROGRAM [N] [SCRATCH_DIR]}")
n=${2:-1000}
scratch=${3:-build/bench-ring}
here=$(dirname "$0")

mkdir -p "$scratch"
"$here/make_ring.sh" "$n" > "$scratch/Data.txt"
cd "$scratch"
rm -f trace.txt trace-copy.txt

/usr/bin/time -f '%e s wall, %M KiB peak' -o loopfinder.time "$program" > trace.txt
/usr/bin/time -f '%e s wall' -o cat.time cat trace.txt > trace-copy.txt

echo "ring of $n nodes: $(wc -c < trace.txt) bytes of output"
echo "loopfinder: $(tail -n 1 trace.txt) ($(cat loopfinder.time))"
echo "cat copy:   $(cat cat.time)"
rm -f trace.txt trace-copy.txt
