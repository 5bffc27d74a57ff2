#!/bin/sh
# Writes an edge list of named nodes to standard output, the same file for the same arguments on
# any awk, for timing loopfinder-names data: NODES nodes, each the source of NEIGHBOURS edges to
# nodes drawn at random, its edges one after the other as exports list them. The names are
# shaped like the ones real graphs have: package names, header paths, Java-style packages,
# Python modules, and service names with blanks, which are quoted ("Billing service 12").
#
#   bench/make_named_edges.sh NODES NEIGHBOURS [SEED [FORMAT]] > edges.txt
#
# FORMAT is the file's format: edges (the default: `from -> to` lines), csv (a header, then
# `from,to` rows), dot (a digraph of `"from" -> "to";` statements) or graphml (the edges of a
# directed graph, their ends declared by no node element, as NetworkX reads them).
#
# The workloads of the companion's figures:
#   100 MB:  bench/make_named_edges.sh 240000 10 > edges.txt      (about 100 MB)
#   1 GB:    bench/make_named_edges.sh 2400000 10 > edges.txt     (about 1.0 GB)
set -eu

usage() {
    echo "usage: $0 NODES NEIGHBOURS [SEED]" >&2
    exit 2
}

. "$(dirname "$0")/arguments.sh"

[ $# -ge 2 ] && [ $# -le 4 ] || usage
nodes=$1
neighbours=$2
seed=${3:-12345}
format=${4:-edges}
is_count "$nodes" && is_count "$neighbours" && is_count "$seed" || usage
case $format in
    edges | csv | dot | graphml) ;;
    *) usage ;;
esac

# A Park-Miller generator: its products stay below 2^53, so every awk computes them exactly.
awk -v nodes="$nodes" -v neighbours="$neighbours" -v seed="$seed" -v format="$format" '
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
# The name as the format writes it: quoted in DOT, bare in CSV and GraphML.
function written(text,    bare) {
    if (format == "edges") return text
    bare = text
    gsub(/"/, "", bare)
    return format == "dot" ? "\"" bare "\"" : bare
}
BEGIN {
    split("ka ro mi tu sel var din po lex qua bri zen tor fal mun gri hek ost pla vu nim cor dex",
          list, " ")
    for (k = 1; k <= 23; k++) syllables[k - 1] = list[k]
    if (format == "csv") print "source,target"
    if (format == "dot") print "digraph {"
    if (format == "graphml") {
        print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        print "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">"
        print "<graph edgedefault=\"directed\">"
    }
    state = seed
    for (i = 1; i <= nodes; i++) {
        from = written(name(i))
        for (j = 0; j < neighbours; j++) {
            state = (state * 16807) % 2147483647
            to = written(name(state % nodes + 1))
            if (format == "csv") print from "," to
            else if (format == "graphml") print "<edge source=\"" from "\" target=\"" to "\"/>"
            else print (format == "dot" ? "  " : "") from " -> " to (format == "dot" ? ";" : "")
        }
    }
    if (format == "dot") print "}"
    if (format == "graphml") print "</graph>\n</graphml>"
}'
