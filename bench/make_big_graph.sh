#!/bin/sh
# Writes a synthetic data file for timing whole runs of loopfinder.
#
#   bench/make_big_graph.sh NODES NEIGHBOURS OUTPUT [CHAIN_LENGTH]
#
# Node i (1 <= i <= NODES) lists i+1, then i-1, i-2, ... down to i-(NEIGHBOURS-1), all taken
# round the ring 1..NODES. So the chain 1,2,...,CHAIN_LENGTH (default 20) is a path of the
# graph, and its stretches of up to NEIGHBOURS ids close into loops while longer ones do not:
# the search sees both verdicts. The search cost grows with the square of CHAIN_LENGTH.
#
# 1000000 nodes with 8 neighbours make about 70 MB.
set -eu

usage() {
    echo "usage: $0 NODES NEIGHBOURS OUTPUT [CHAIN_LENGTH]" >&2
    exit 2
}

. "$(dirname "$0")/arguments.sh"

[ $# -eq 3 ] || [ $# -eq 4 ] || usage
nodes=$1
neighbours=$2
output=$3
chain=${4:-20}
for count in "$nodes" "$neighbours" "$chain"; do
    is_count "$count" || usage
done

# Written straight to OUTPUT, which may also be a pipe or /dev/stdout.
awk -v n="$nodes" -v k="$neighbours" -v c="$chain" '
function ring(x) { return ((x - 1) % n + n) % n + 1 }
BEGIN {
    # A title line must hold neither a colon nor a comma, or it would be read as data.
    print "Synthetic graph of " n " nodes with " k " neighbours each"
    for (i = 1; i <= n; i++) {
        line = i ":" ring(i + 1)
        for (j = 1; j < k; j++) {
            line = line "," ring(i - j)
        }
        print line
    }
    line = ""
    for (i = 1; i <= c; i++) {
        line = line (i > 1 ? "," : "") ring(i)
    }
    # A chain line needs a comma; a single id is written twice.
    print (c > 1 ? line : line "," line)
}' >"$output"
