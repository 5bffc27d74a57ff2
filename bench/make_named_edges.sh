#!/bin/sh
# Writes an edge list of named nodes to standard output, the same file for the same arguments on
# any awk, for timing loopfinder-names data: NODES nodes, each the source of NEIGHBOURS edges to
# nodes drawn at random, its edges one after the other as exports list them. The names are
# shaped like the ones real graphs have: package names, header paths, Java-style packages,
# Python modules, and service names with blanks, which are quoted ("Billing service 12").
#
#   bench/make_named_edges.sh NODES NEIGHBOURS [SEED] > edges.txt
#
# The workloads of the companion's figures:
#   100 MB:  bench/make_named_edges.sh 240000 10 > edges.txt      (about 100 MB)
#   1 GB:    bench/make_named_edges.sh 2400000 10 > edges.txt     (about 1.0 GB)
set -eu

usage() {
    echo "usage: $0 NODES NEIGHBOURS [SEED]" >&2
    exit 2
}

is_count() {
    case $1 in
        '' | *[!0-9]*) return 1 ;;
    esac
    [ "$1" -ge 1 ] && [ "$1" -le 2000000000 ]
}

[ $# -eq 2 ] || [ $# -eq 3 ] || usage
nodes=$1
neighbours=$2
seed=${3:-12345}
is_count "$nodes" && is_count "$neighbours" && is_count "$seed" || usage

# A Park-Miller generator: its products stay below 2^53, so every awk computes them exactly.
awk -v nodes="$nodes" -v neighbours="$neighbours" -v seed="$seed" '
function name(i,    a, b) {
    a = syllables[i % 23]
    b = syllables[int(i / 23) % 23]
    shape = i % 5
    if (shape == 0) return "lib" a b "-" i
    if (shape == 1) return "src/" a "/" b "_" i ".h"
    if (shape == 2) return "org." a "." b i
    if (shape == 3) return "python3-" a b i
    return "\"" toupper(substr(a, 1, 1)) substr(a, 2) b " service " i "\""
}
BEGIN {
    split("ka ro mi tu sel var din po lex qua bri zen tor fal mun gri hek ost pla vu nim cor dex",
          list, " ")
    for (k = 1; k <= 23; k++) syllables[k - 1] = list[k]
    state = seed
    for (i = 1; i <= nodes; i++) {
        from = name(i)
        for (j = 0; j < neighbours; j++) {
            state = (state * 16807) % 2147483647
            print from " -> " name(state % nodes + 1)
        }
    }
}'
