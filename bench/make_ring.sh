#!/bin/sh
# Writes the "ring" workload to standard output: N nodes, node i leads to i + 1 and the
# last back to the first, and the chain 1, 2, ..., N. Every candidate is tested up to its
# closing step, and only the whole chain is a loop.
# Usage: bench/make_ring.sh N > Data.txt
set -eu
n=${1:?usage: make_ring.sh N}
awk -v n="$n" 'BEGIN {
    for (i = 1; i <= n; i++) printf "%d:%d\n", i, (i % n) + 1
    for (i = 1; i <= n; i++) printf "%s%d", (i > 1 ? "," : ""), i
    printf "\n"
}'
