#!/bin/sh
# Writes the "complete graph" workload to standard output: N nodes, each leading to every other,
# and the chain 1, 2, ..., N. Every stretch of three or more is a loop, (N - 1)(N - 2) / 2 in
# all: 143 nodes give a 10,011-loop report and a picture 401,380 rows high.
# Usage: bench/make_complete_graph.sh N > Data.txt
set -eu
n=${1:?usage: make_complete_graph.sh N}
awk -v n="$n" 'BEGIN {
    for (i = 1; i <= n; i++) {
        printf "%d:", i
        sep = ""
        for (j = 1; j <= n; j++) if (j != i) { printf "%s%d", sep, j; sep = "," }
        printf "\n"
    }
    for (i = 1; i <= n; i++) printf "%s%d", (i > 1 ? "," : ""), i
    printf "\n"
}'
