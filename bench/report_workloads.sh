#!/bin/sh
# Whole-process measurements of the report and reader workloads, each run RUNS times:
#   complete 1000     standard output to a file: wall time and peak memory, and the time cat
#                     takes to copy the same output to another file on the same disk;
#   complete 2000     standard output to /dev/null: wall time and peak memory;
#   wide 1,000,000    (62 MB) standard output a pipe: time from start to the first byte and
#                     the processor time used by then (bench/first_byte.py); with WHOLE=1 also
#                     the peak memory of the whole run, which includes drawing a million nodes.
# Both complete graphs end in the stop for a report too long for the picture (exit status 101).
# Usage: bench/report_workloads.sh PROGRAM [RUNS] [SCRATCH_DIR]
# The scratch folder holds gigabytes while it runs and is removed at the end.
set -eu
program=$(realpath "${1:?usage: report_workloads.sh PROGRAM [RUNS] [SCRATCH_DIR]}")
runs=${2:-5}
scratch=$(realpath -m "${3:-/tmp/loopfinder-report-workloads}")
here=$(realpath "$(dirname "$0")")

mkdir -p "$scratch/complete1000" "$scratch/complete2000" "$scratch/wide"
trap 'rm -rf "$scratch"' EXIT
"$here/make_complete_graph.sh" 1000 > "$scratch/complete1000/Data.txt"
"$here/make_complete_graph.sh" 2000 > "$scratch/complete2000/Data.txt"
"$here/make_random_graph.sh" 1000000 8 random:200 > "$scratch/wide/Data.txt"

# Runs COMMAND... RUNS times under /usr/bin/time; prints each run's "wall peak" line.
timed() {
    label=$1
    shift
    k=0
    while [ "$k" -lt "$runs" ]; do
        /usr/bin/time -f "$label: %e s wall, %M KiB peak, exit %x" -o "$scratch/time" "$@" || true
        cat "$scratch/time"
        k=$((k + 1))
    done
}

cd "$scratch/complete1000"
timed "complete 1000, loopfinder > file" sh -c "exec '$program' > '$scratch/out.txt' 2> /dev/null"
echo "complete 1000: $(wc -c < "$scratch/out.txt") bytes of output"
timed "complete 1000, cat output > file" sh -c "exec cat '$scratch/out.txt' > '$scratch/copy.txt'"
rm -f "$scratch/out.txt" "$scratch/copy.txt"

cd "$scratch/complete2000"
timed "complete 2000, loopfinder > /dev/null" sh -c "exec '$program' > /dev/null 2> /dev/null"

cd "$scratch/wide"
echo "wide 1,000,000 ($(wc -c < Data.txt) bytes), first byte on a pipe:"
"$here/first_byte.py" "$runs" "$program"
if [ "${WHOLE:-0}" = 1 ]; then
    timed "wide 1,000,000, whole run, loopfinder | cat > /dev/null" \
        sh -c "'$program' 2> /dev/null | cat > /dev/null"
fi
