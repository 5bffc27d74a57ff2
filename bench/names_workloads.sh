#!/bin/sh
# Whole-process figures of loopfinder-names data on edge lists of realistic names
# (bench/make_named_edges.sh): for each workload, the median wall time and the median processor
# time (user + system) of RUNS runs, and the largest peak memory (/usr/bin/time -v), with the
# size of the edge list beside it. Given a second program (the one before a change), the two run
# in turn, and their files are compared: the same Data.txt and names.txt, but for the title and
# the header that only the newer one may write.
#
#   bench/names_workloads.sh PROGRAM [BEFORE_PROGRAM] [RUNS]
#
# The workloads, generated into a scratch folder (SCRATCH, default /tmp) and deleted after:
#   100MB   240,000 nodes, 10 edges each (2,400,000 edges, about 100 MB)
#   1GB     2,400,000 nodes, 10 edges each (24,000,000 edges, about 1.0 GB)
# WORKLOADS picks some of them: WORKLOADS=100MB bench/names_workloads.sh ... Each needs
# about three times its size on the disk, and the 1 GB one about 1.5 GiB of memory a run.
set -eu
here=$(realpath "$(dirname "$0")")
. "$here/arguments.sh"
program_arguments 3 "$@"
workloads=${WORKLOADS:-100MB 1GB}
scratch=$(mktemp -d "${SCRATCH:-/tmp}/names-workloads.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

generate() {
    case $1 in
        100MB) "$here/make_named_edges.sh" 240000 10 ;;
        1GB) "$here/make_named_edges.sh" 2400000 10 ;;
        *) echo "unknown workload $1" >&2; exit 2 ;;
    esac
}

# Runs PROGRAM on the edge list into folder DIR once; appends "wall cpu peak_kib" to DIR/times.
run_once() {
    if ! /usr/bin/time -v -o "$2/run.time" "$1" data "$scratch/edges.txt" --folder "$2" \
        > /dev/null 2> "$2/run.err"; then
        cat "$2/run.err" "$2/run.time" >&2
        exit 1
    fi
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p; s/.*User time (seconds): //p;
            s/.*System time (seconds): //p; s/.*Maximum resident set size (kbytes): //p' \
        "$2/run.time" | tr '\n' ' ' |
        awk '{ n = split($3, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i]
               print wall, $1 + $2, $4 }' >> "$2/times"
}

# The median of column COLUMN of FILE.
median() {
    sort -n -k "$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END { print v[int((NR + 1) / 2)] }'
}

summary() {
    peak=$(sort -n -k 3,3 "$1/times" | tail -n 1 | awk '{ printf "%.0f", $3 / 1024 }')
    echo "median $(median "$1/times" 1) s wall, $(median "$1/times" 2) s processor, peak $peak MiB"
}

for workload in $workloads; do
    generate "$workload" > "$scratch/edges.txt"
    size=$(wc -c < "$scratch/edges.txt")
    mkdir -p "$scratch/new" "$scratch/before"
    rm -f "$scratch/new/times" "$scratch/before/times"
    k=0
    while [ "$k" -lt "$runs" ]; do
        run_once "$program" "$scratch/new"
        if [ -n "$before" ]; then
            run_once "$before" "$scratch/before"
        fi
        k=$((k + 1))
    done
    echo "$workload ($size bytes): $(summary "$scratch/new")"
    if [ -n "$before" ]; then
        echo "$workload before: $(summary "$scratch/before")"
        for file in Data.txt names.txt; do
            # The newer files may begin with a line of their own.
            if ! cmp -s "$scratch/new/$file" "$scratch/before/$file" &&
                ! tail -n +2 "$scratch/new/$file" | cmp -s - "$scratch/before/$file"; then
                echo "$workload: $file differs from the one before"
            fi
        done
    fi
    rm -rf "$scratch/new" "$scratch/before" "$scratch/edges.txt"
done
