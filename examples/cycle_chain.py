#!/usr/bin/env python3
"""Prints a chain line that walks through cycles of the graph in Data.txt, for loopfinder.

loopfinder finds a loop only where its nodes stand one after the other in the chain, so this
writes the cycles of the graph one after the other, each as the stretch of the chain that
loopfinder closes into that loop. A loopfinder run reads the last chain line of Data.txt, so
appending the line is enough:

    python3 examples/cycle_chain.py >> Data.txt            # or: ... 600 >> Data.txt

The argument caps the chain's length (default 300 ids): a chain of n ids makes loopfinder
print a trace of about n * n * n / 6 ids (300 ids: about 4.5 million, some 20 MB). Cycles of
two nodes (a -> b -> a) and self loops are left out, since loopfinder never reports them.
Needs NetworkX (Debian: python3-networkx; elsewhere: pip install networkx).
"""
import sys

import networkx


def read_graph(path):
    graph = networkx.DiGraph()
    with open(path, encoding="utf-8") as data:
        for line in data:
            if ":" in line:
                pieces = line.rstrip("\n").split(":")
                node = int(pieces[0])
                graph.add_edges_from((node, int(n)) for n in pieces[1].split(","))
    return graph


def main():
    budget = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    chain = []
    for cycle in networkx.simple_cycles(read_graph("Data.txt")):
        if len(cycle) < 3:
            continue
        if len(chain) + len(cycle) > budget:
            break
        chain.extend(cycle)
    if len(chain) < 3:
        sys.exit("cycle_chain.py: Data.txt has no cycle of three nodes or more")
    # An empty line first, in case Data.txt does not end with a line feed.
    print()
    print(",".join(map(str, chain)))


if __name__ == "__main__":
    main()
