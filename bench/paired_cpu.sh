#!/bin/sh
# CPU time of two builds of loopfinder on one data file, run in turn (before, after, before, ...)
# so that both meet the same load: for each, the median of RUNS runs of user + system time, of
# wall time, and the largest peak memory (/usr/bin/time), standard output to /dev/null; then the
# ratio of the medians, after / before.
#
#   bench/paired_cpu.sh BEFORE_PROGRAM AFTER_PROGRAM FOLDER [RUNS]
#
# FOLDER holds the Data.txt; each program runs in a copy of it of its own (a hard link), so that
# the two pictures can be compared after: their bytes are compared and the result printed.
set -eu
usage() {
    echo "usage: $0 BEFORE_PROGRAM AFTER_PROGRAM FOLDER [RUNS]" >&2
    exit 2
}
[ $# -ge 3 ] && [ $# -le 4 ] || usage
before=$(realpath "$1")
after=$(realpath "$2")
folder=$(realpath "$3")
runs=${4:-9}
[ -f "$folder/Data.txt" ] || usage
scratch=$(mktemp -d "$folder/paired-cpu.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
for side in before after; do
    mkdir "$scratch/$side"
    ln "$folder/Data.txt" "$scratch/$side/Data.txt" 2>/dev/null ||
        cp "$folder/Data.txt" "$scratch/$side/Data.txt"
done

# Runs PROGRAM in folder DIR once; appends "cpu_seconds wall_seconds peak_kib" to DIR/times.
run_once() {
    (cd "$2" && /usr/bin/time -f '%U %S %e %M' -o run.time "$1" > /dev/null)
    awk '{ printf "%.3f %.3f %d\n", $1 + $2, $3, $4 }' "$2/run.time" >> "$2/times"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

i=0
while [ "$i" -lt "$runs" ]; do
    run_once "$before" "$scratch/before"
    run_once "$after" "$scratch/after"
    i=$((i + 1))
done
for side in before after; do
    cpu=$(cut -d' ' -f1 "$scratch/$side/times" | median)
    wall=$(cut -d' ' -f2 "$scratch/$side/times" | median)
    peak=$(cut -d' ' -f3 "$scratch/$side/times" | sort -n | tail -1)
    spread=$(cut -d' ' -f1 "$scratch/$side/times" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo " to " hi }')
    printf '%-6s CPU %s s (%s), wall %s s, peak %.1f MiB\n' "$side" "$cpu" "$spread" "$wall" \
        "$(echo "$peak" | awk '{ print $1 / 1024 }')"
    eval "cpu_$side=$cpu"
done
awk -v a="$cpu_after" -v b="$cpu_before" 'BEGIN { printf "CPU ratio after / before: %.3f\n", a / b }'
if cmp -s "$scratch/before/graph.png" "$scratch/after/graph.png"; then
    echo "graph.png: the same bytes"
else
    echo "graph.png: different bytes"
fi
