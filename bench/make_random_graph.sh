#!/bin/sh
# Writes a random graph to standard output, the same file for the same arguments on any awk:
# NODES nodes with the ids 0 .. NODES-1, each listing NEIGHBOURS ids drawn at random from
# them, and one chain line.
#
#   bench/make_random_graph.sh NODES NEIGHBOURS CHAIN [SEED] > Data.txt
#
# CHAIN is either the chain itself, such as 0,1,2, or random:K for K ids drawn at random.
# The workloads of the picture's and the reader's figures:
#   graph 30,000:    bench/make_random_graph.sh 30000 10 0,1,2
#   wide 1,000,000:  bench/make_random_graph.sh 1000000 8 random:200     (about 62 MB)
set -eu

usage() {
    echo "usage: $0 NODES NEIGHBOURS CHAIN [SEED]" >&2
    exit 2
}

. "$(dirname "$0")/arguments.sh"

[ $# -eq 3 ] || [ $# -eq 4 ] || usage
nodes=$1
neighbours=$2
chain=$3
seed=${4:-12345}
is_count "$nodes" && is_count "$neighbours" && is_count "$seed" || usage
case $chain in
    random:*) is_count "${chain#random:}" || usage ;;
    *[!0-9,]* | '' | ,* | *, | *,,*) usage ;;
esac

# A Park-Miller generator: its products stay below 2^53, so every awk computes them exactly.
awk -v nodes="$nodes" -v neighbours="$neighbours" -v chain="$chain" -v seed="$seed" '
function next_id() {
    state = (state * 16807) % 2147483647
    return state % nodes
}
BEGIN {
    state = seed % 2147483647
    if (state == 0) state = 1
    for (i = 0; i < nodes; i++) {
        line = i ":" next_id()
        for (k = 1; k < neighbours; k++) line = line "," next_id()
        print line
    }
    if (chain ~ /^random:/) {
        count = substr(chain, 8) + 0
        line = next_id()
        for (k = 1; k < count; k++) line = line "," next_id()
        print line
    } else {
        print chain
    }
}'
