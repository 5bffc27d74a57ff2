#!/bin/sh
# Whole-process figures of the picture's workloads: for each, the median wall time of RUNS runs
# and the largest peak memory (/usr/bin/time -v), standard output to /dev/null. Given a second
# program (the one before a change), the two run in turn on each workload, and their pictures
# are compared: the same bytes, or else the same image data once decompressed (python3's zlib),
# which for two files of unfiltered rows, as loopfinder writes them, means the same pixels.
#
#   bench/picture_workloads.sh PROGRAM [BEFORE_PROGRAM] [RUNS]
#
# The workloads, generated into a scratch folder (SCRATCH, default /tmp) and deleted after:
#   graph 30,000     30,000 nodes, 10 random neighbours each, chain 0,1,2
#   wide 1,000,000   1,000,000 nodes, 8 random neighbours each, 200 random chain ids (62 MB)
#   complete 500     every node lists every other, chain 1..500 (a 4,970,980-row picture)
#   complete 143     the same on 143 nodes (401,380 rows)
#   completeN        the same on N nodes, for any N
# WORKLOADS picks some of them: WORKLOADS="graph complete143" bench/picture_workloads.sh ...
# Each workload also says how many loops its run found and how large its graph.png is.
set -eu
here=$(realpath "$(dirname "$0")")
. "$here/arguments.sh"
program_arguments 5 "$@"
workloads=${WORKLOADS:-graph wide complete500 complete143}
scratch=$(mktemp -d "${SCRATCH:-/tmp}/picture-workloads.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM

generate() {
    case $1 in
        graph) "$here/make_random_graph.sh" 30000 10 0,1,2 ;;
        wide) "$here/make_random_graph.sh" 1000000 8 random:200 ;;
        complete[0-9]*) "$here/make_complete_graph.sh" "${1#complete}" ;;
        *) echo "unknown workload $1" >&2; exit 2 ;;
    esac
}

# Runs PROGRAM in folder DIR once; appends "wall_seconds peak_kib" to DIR/times.
run_once() {
    (cd "$2" && /usr/bin/time -v -o run.time "$1" > /dev/null)
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$2/run.time" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$2/run.time")
    echo "$wall $peak" >> "$2/times"
}

summary() {
    sort -n "$1/times" | awk '{ wall[NR] = $1; if ($2 > peak) peak = $2 }
        END { printf "median %.2f s (min %.2f, max %.2f), peak %.0f MiB", wall[int((NR + 1) / 2)],
              wall[1], wall[NR], peak / 1024 }'
}

# The number of loops a picture lists, from its height in the IHDR chunk: 900 rows for the
# graph, then 40 for the heading and 40 for each loop.
loops_drawn() {
    od -An -tu1 -j20 -N4 "$1" | awk '{ print (($1 * 2^24 + $2 * 2^16 + $3 * 2^8 + $4) - 900) / 40 - 1 }'
}

# Inflates the IDAT data of two PNG files side by side, a slice at a time.
same_image_data() {
    python3 - "$1" "$2" <<'PYTHON'
import itertools, struct, sys, zlib

def image_data(path):
    inflater = zlib.decompressobj()
    with open(path, "rb") as png:
        png.read(8)
        while True:
            head = png.read(8)
            if len(head) < 8:
                break
            length, kind = struct.unpack(">I4s", head)
            chunk = png.read(length)
            png.read(4)
            if kind == b"IHDR":
                yield chunk
            elif kind == b"IDAT":
                for start in range(0, len(chunk), 1 << 16):
                    yield inflater.decompress(chunk[start:start + (1 << 16)])
    yield inflater.flush()

def slices(path, size=1 << 20):
    held = b""
    for piece in image_data(path):
        held += piece
        while len(held) >= size:
            yield held[:size]
            held = held[size:]
    yield held

same = all(a == b for a, b in itertools.zip_longest(slices(sys.argv[1]), slices(sys.argv[2])))
print("the same image data, compressed differently" if same else "different image data")
PYTHON
}

for workload in $workloads; do
    mkdir -p "$scratch/after" "$scratch/before"
    generate "$workload" > "$scratch/after/Data.txt"
    [ -z "$before" ] || cp "$scratch/after/Data.txt" "$scratch/before/Data.txt"
    i=0
    while [ "$i" -lt "$runs" ]; do
        [ -z "$before" ] || run_once "$before" "$scratch/before"
        run_once "$program" "$scratch/after"
        i=$((i + 1))
    done
    echo "$workload, $runs runs: $(loops_drawn "$scratch/after/graph.png") loops," \
        "graph.png of $(wc -c < "$scratch/after/graph.png") bytes"
    echo "  program: $(summary "$scratch/after")"
    if [ -n "$before" ]; then
        echo "  before:  $(summary "$scratch/before")"
        if cmp -s "$scratch/after/graph.png" "$scratch/before/graph.png"; then
            echo "  graph.png: the same bytes"
        else
            echo "  graph.png: $(same_image_data "$scratch/after/graph.png" "$scratch/before/graph.png")"
        fi
    fi
    rm -rf "$scratch/after" "$scratch/before"
done
