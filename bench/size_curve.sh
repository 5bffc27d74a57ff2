#!/bin/sh
# How the cost of a run grows with the data file: for files of 1, 10 and 65 million nodes
# (bench/make_big_graph.sh NODES 8 FILE 200: eight neighbours each, the chain 1..200), the
# median CPU time (user + system) of RUNS runs, that time per gigabyte of file, the median wall
# time and the peak memory against the file's size (/usr/bin/time), standard output to a file.
# A flat cost per byte shows as the same CPU seconds per GB at every size.
#
#   bench/size_curve.sh PROGRAM [BEFORE_PROGRAM] [RUNS]
#
# Given a second program (the one before a change), the two run in turn on each file, and their
# standard output (but for the search time) and pictures are compared. NODES picks the sizes
# (default "1000000 10000000 65000000"). Each file is generated in a scratch folder (SCRATCH,
# default /tmp) and deleted after its runs; a size whose file would not fit twice in the free
# space there is skipped (the 65-million-node file takes 5.2 GB).
set -eu
here=$(realpath "$(dirname "$0")")
. "$here/arguments.sh"
program_arguments 3 "$@"
sizes=${NODES:-1000000 10000000 65000000}
scratch=$(mktemp -d "${SCRATCH:-/tmp}/size-curve.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

# Runs PROGRAM in folder DIR once; appends "cpu_seconds wall_seconds peak_kib" to DIR/times.
run_once() {
    (cd "$2" && /usr/bin/time -f '%U %S %e %M' -o run.time "$1" > out.txt)
    awk '{ printf "%.2f %.2f %d\n", $1 + $2, $3, $4 }' "$2/run.time" >> "$2/times"
}

median() {
    sort -n | awk '{ v[NR] = $1 }
        END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# One line of the table for the runs in DIR on a file of BYTES bytes.
report() {
    cpu=$(cut -d' ' -f1 "$1/times" | median)
    wall=$(cut -d' ' -f2 "$1/times" | median)
    peak=$(cut -d' ' -f3 "$1/times" | sort -n | tail -1)
    awk -v label="$3" -v bytes="$2" -v cpu="$cpu" -v wall="$wall" -v peak="$peak" 'BEGIN {
        printf "  %-7s CPU %7.2f s  %6.2f s/GB  wall %7.2f s  peak %7.0f MiB  peak/file %.2f\n",
            label, cpu, cpu / (bytes / 1e9), wall, peak / 1024, peak * 1024 / bytes }'
}

for nodes in $sizes; do
    # About 80 bytes a node; twice that must be free.
    free_kib=$(df -Pk "$scratch" | awk 'NR == 2 { print $4 }')
    if [ "$free_kib" -lt $((nodes / 1024 * 160)) ]; then
        echo "$nodes nodes: skipped, $((free_kib / 1024)) MiB free in $scratch"
        continue
    fi
    mkdir -p "$scratch/after" "$scratch/before"
    "$here/make_big_graph.sh" "$nodes" 8 "$scratch/after/Data.txt" 200
    [ -z "$before" ] || ln "$scratch/after/Data.txt" "$scratch/before/Data.txt"
    bytes=$(wc -c < "$scratch/after/Data.txt")
    i=0
    while [ "$i" -lt "$runs" ]; do
        [ -z "$before" ] || run_once "$before" "$scratch/before"
        run_once "$program" "$scratch/after"
        i=$((i + 1))
    done
    echo "$nodes nodes, $bytes bytes, $runs runs:"
    report "$scratch/after" "$bytes" program
    if [ -n "$before" ]; then
        report "$scratch/before" "$bytes" before
        if cmp -s "$scratch/before/graph.png" "$scratch/after/graph.png"; then
            echo "  graph.png: the same bytes"
        else
            echo "  graph.png: different bytes"
        fi
        for side in before after; do
            grep -v '^Algorithm took' "$scratch/$side/out.txt" > "$scratch/$side/lines.txt" || true
        done
        if cmp -s "$scratch/before/lines.txt" "$scratch/after/lines.txt"; then
            echo "  standard output: the same but for the search time"
        else
            echo "  standard output: different"
        fi
    fi
    rm -rf "$scratch/after" "$scratch/before"
done
