#!/bin/sh
# loopfinder-names loops as a user meets it, on loopfinder's real output: names only from the
# names.txt of the run's Data.txt, each refusal made to happen (exit 1, nothing on standard
# output, one line on standard error), each cycle once on request, and each form read back by
# the readers people use: Python's csv and json, Graphviz's dot.
# Usage: tests/names_loops_test.sh LOOPFINDER_NAMES LOOPFINDER
set -u
# The tests change folder: the programs are found by absolute paths.
names_program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
loopfinder=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-loops.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0
fail() {
    echo "$*"
    failed=1
}

# names.txt for the Data.txt of folder $1, from the names on standard input: the header that
# binds it to that Data.txt's bytes and to the names (the size and CRC-64/XZ of each), then the
# names as given.
write_names() {
    python3 -c '
import sys
def digest(data):
    crc = 0xFFFFFFFFFFFFFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ (0xC96C5795D7870F42 if crc & 1 else 0)
    return len(data), crc ^ 0xFFFFFFFFFFFFFFFF
names = sys.stdin.buffer.read()
header = "# names for the Data.txt of %d bytes with CRC-64 %016x; " % digest(open(sys.argv[1], "rb").read())
header += "%d bytes of names below with CRC-64 %016x\n" % digest(names)
sys.stdout.buffer.write(header.encode() + names)
' "$1/Data.txt" > "$1/names.txt"
}

# A folder with a Data.txt, its names.txt and loopfinder's output on it, run.txt.
make_run() {
    mkdir -p "$1" && printf "$2" > "$1/Data.txt" && printf "$3" | write_names "$1" \
        && (cd "$1" && "$loopfinder" > run.txt 2> /dev/null) \
        || fail "could not make the run in $1"
}

# The triangle a -> b -> c -> a walked twice: the run lists it four times, from three nodes.
make_run triangle '1:2\n2:3\n3:1\n1,2,3,1,2,3\n' '1\ta\n2\tb\n3\tc\n'
# A square, whose loop goes through 3 -> 4, no edge of the triangle.
make_run square '1:2\n2:3\n3:4\n4:1\n1,2,3,4,1\n' '1\ta\n2\tb\n3\tc\n4\td\n'

# Runs loopfinder-names in folder $1 with the other arguments; sets $status, out.txt, err.txt.
run_in() {
    folder=$1
    shift
    (cd "$folder" && "$names_program" "$@") > out.txt 2> err.txt
    status=$?
}

# Each case that must be refused: the folder, the arguments, and words its one line holds.
refused() {
    want=$1
    shift
    run_in "$@"
    if [ "$status" -ne 1 ] || [ -s out.txt ] || [ "$(wc -l < err.txt)" -ne 1 ] \
        || ! grep -qF -- "$want" err.txt; then
        fail "loops $* in $folder: status $status, wanted 1, nothing on standard output and one"
        echo "line with: $want"; echo "standard output:"; cat out.txt; echo "standard error:"; cat err.txt
    fi
}

# --- Names from the run's own pair.
run_in triangle loops run.txt
[ "$status" -eq 0 ] && [ "$(cat out.txt)" = "$(printf 'a -> b -> c -> a\nb -> c -> a -> b\nc -> a -> b -> c\na -> b -> c -> a')" ] \
    || { fail "loops run.txt in triangle: status $status"; cat out.txt err.txt; }
run_in triangle loops --distinct --count < triangle/run.txt
[ "$status" -eq 0 ] && [ "$(cat out.txt)" = "a -> b -> c -> a  # listed 4 times" ] \
    || { fail "loops --distinct --count in triangle: status $status"; cat out.txt err.txt; }
# The names file of another folder, with the Data.txt beside it or the one given.
mkdir elsewhere
run_in elsewhere loops --names ../triangle/names.txt --distinct ../triangle/run.txt
[ "$status" -eq 0 ] && [ "$(cat out.txt)" = "a -> b -> c -> a" ] \
    || { fail "loops --names ../triangle/names.txt: status $status"; cat out.txt err.txt; }
cp triangle/Data.txt elsewhere/graph.txt
run_in elsewhere loops --names=../triangle/names.txt --data=graph.txt --distinct ../triangle/run.txt
[ "$status" -eq 0 ] && [ "$(cat out.txt)" = "a -> b -> c -> a" ] \
    || { fail "loops --data graph.txt: status $status"; cat out.txt err.txt; }

# --- Refusals.
# Another folder's run: its loop goes through an edge the triangle lacks.
refused 'triangle/run.txt:' square loops ../triangle/run.txt
refused '../square/run.txt:' triangle loops ../square/run.txt
grep -qF '../square/run.txt:21: loop (1, 2, 3, 4, 1) is no cycle of the graph of Data.txt and names.txt: no edge 3 -> 4' err.txt \
    || { fail "another folder's run:"; cat err.txt; }
# A names.txt kept beside a Data.txt written again from another graph: of the same size, and
# of another size.
cp -R triangle same_size && printf '1:3\n2:1\n3:2\n3,2,1,3,2,1\n' > same_size/Data.txt
refused 'names.txt belongs to another Data.txt than Data.txt: its header names one of 24 bytes with CRC-64 2279fee4edc5fdaa, and Data.txt has 24 bytes with CRC-64 ' \
    same_size loops run.txt
cp -R triangle other_size && printf '1:2\n2:3\n3:1\n1,2,3,1\n' > other_size/Data.txt
refused 'and Data.txt has 20 bytes with CRC-64' other_size loops run.txt
refused 'names.txt belongs to another Data.txt than ../square/Data.txt' triangle loops --data ../square/Data.txt run.txt
# A names.txt edited by hand: its header gone, its header's digest changed, a node's id
# changed, a line made unreadable.
cp -R triangle edited
sed -i 1d edited/names.txt
refused 'names.txt:1:1: no header line naming the Data.txt it belongs to: write it again with loopfinder-names data' \
    edited loops run.txt
cp triangle/names.txt edited/names.txt && sed -i '1s/aa;/ab;/' edited/names.txt
refused 'names.txt belongs to another Data.txt than Data.txt: its header names one of 24 bytes with CRC-64 2279fee4edc5fdab,' \
    edited loops run.txt
cp triangle/names.txt edited/names.txt && sed -i 's/^2\t/7\t/' edited/names.txt
refused 'names.txt:2:1: the names are not the ones written with the header (edited by hand?)' edited loops run.txt
# A pair whose names.txt lacks a name the run's loops need.
cp -R triangle unnamed && printf '1\ta\n3\tc\n' | write_names unnamed
refused 'run.txt:33: node id 2 of loop (1, 2, 3, 1) has no name in names.txt' unnamed loops run.txt
cp triangle/names.txt edited/names.txt && printf '3 d\n' >> edited/names.txt
refused 'names.txt:5:2: expected a node id, a tab and a name' edited loops run.txt
# A run edited by hand: a loop through a non-edge, a loop that does not close, one that enters
# a node twice, an id that does not read.
cp -R triangle run_edited
for edit in 's/Loop (2, 3, 1, 2)/Loop (2, 1, 3, 2)/:no edge 2 -> 1' \
            's/Loop (2, 3, 1, 2)/Loop (2, 3, 1)/:it does not end at its first node' \
            's/Loop (2, 3, 1, 2)/Loop (2, 3, 1, 2, 3, 1, 2)/:it enters node 2 twice' \
            's/Loop (2, 3, 1, 2)/Loop (2, 3, x, 2)/:run.txt:34:16: expected a node id'; do
    sed "${edit%%:*}" triangle/run.txt > run_edited/run.txt
    refused "${edit#*:}" run_edited loops run.txt
done
# A Data.txt that loopfinder would stop on, with a names.txt that is its pair.
mkdir bad_data && printf '1:2\n2:3\n3:1\n1,,2\n' > bad_data/Data.txt && printf '1\ta\n' | write_names bad_data
refused 'Data.txt:4:3: empty id in "1,,2"' bad_data loops ../triangle/run.txt
refused 'no "List of loops:" line' triangle loops Data.txt
refused 'missing.txt: No such file or directory (os error 2)' triangle loops missing.txt
refused 'Data.txt: No such file or directory' elsewhere loops --names ../triangle/names.txt --data none/Data.txt ../triangle/run.txt
# A refused run replaces no output file.
printf 'previous\n' > square/loops.csv
refused 'no edge 3 -> 1' square loops --output loops.csv ../triangle/run.txt
[ "$(cat square/loops.csv)" = previous ] || fail "a refused run replaced its --output file"

# --- Each cycle once, on a graph with many: a complete graph of 7 nodes walked by a chain that
# passes each cycle from several places. The distinct loops are the different cycles the run
# listed, each from the node the run first listed it from, and their counts add up to the list.
mkdir complete && python3 -c '
ids = range(1, 8)
for a in ids:
    print("%d:%s" % (a, ",".join(str(b) for b in ids if b != a)))
print(",".join(str(k) for k in [1, 2, 3, 4, 5, 6, 7, 1, 3, 5, 7, 2, 4, 6, 1, 2, 3, 4]))
' > complete/Data.txt
python3 -c 'print("\n".join("%d\tnode %d" % (k, k) for k in range(1, 8)))' | write_names complete
(cd complete && "$loopfinder" > run.txt 2> /dev/null)
run_in complete loops --distinct --count --format json run.txt
[ "$status" -eq 0 ] || { fail "loops --distinct on the complete graph: status $status"; cat err.txt; }
python3 -c '
import json, sys
run = [line for line in open(sys.argv[1], encoding="utf-8") if line.startswith(" \u2022 Loop (")]
listed = [["node " + i for i in line.split("(")[1].split(")")[0].split(", ")][:-1] for line in run]
def cycle(nodes):
    start = nodes.index(min(nodes))
    return tuple(nodes[start:] + nodes[:start])
first = {}
for nodes in listed:
    first.setdefault(cycle(nodes), [nodes, 0])[1] += 1
wanted = [{"nodes": nodes, "listed": count} for nodes, count in first.values()]
got = json.load(open(sys.argv[2], encoding="utf-8"))
assert len(listed) > len(got) > 10, (len(listed), len(got))
assert got == wanted, (got, wanted)
' complete/run.txt out.txt || fail "loops --distinct: not the different cycles of the run"

# --- Forms read back by real readers: names with blanks, commas, quotes, backslashes, tabs,
# markup and letters beyond ASCII.
mkdir forms && cp triangle/Data.txt triangle/run.txt forms/
printf 'web server\na,"b" <&>\nx\\y Zo\303\253\tend\\\n' > forms/expected_names.txt
awk '{ printf "%d\t%s\n", NR, $0 }' forms/expected_names.txt | write_names forms
run_in forms loops --distinct --format text run.txt
[ "$(cat out.txt)" = "$(printf '"web server" -> "a,\\"b\\" <&>" -> "x\\\\y Zo\303\253\tend\\\\" -> "web server"')" ] \
    || { fail "loops --format text:"; cat out.txt err.txt; }
run_in forms loops --distinct --count --output loops.csv run.txt
[ "$status" -eq 0 ] && [ ! -s out.txt ] || fail "loops --output loops.csv: status $status"
python3 -c '
import csv, sys
names = open(sys.argv[2], encoding="utf-8").read().splitlines()
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert rows == [["loop", "step", "name", "listed"]] + [["1", str(k + 1), n, "4"] for k, n in enumerate(names)], rows
' forms/loops.csv forms/expected_names.txt || fail "loops --output loops.csv: not read back by Python's csv"
run_in forms loops --format json run.txt
python3 -c '
import json, sys
names = open(sys.argv[2], encoding="utf-8").read().splitlines()
loops = json.load(open(sys.argv[1], encoding="utf-8"))
rotations = [names, names[1:] + names[:1], names[2:] + names[:2], names]
assert loops == [{"nodes": nodes, "listed": 1} for nodes in rotations], loops
' out.txt forms/expected_names.txt || fail "loops --format json: not read back by Python's json"
# dot draws every name as its label, and an arrowhead on each of the three edges.
run_in forms loops --distinct --format csv --output loops.gv run.txt
[ "$status" -eq 0 ] && head -n 1 forms/loops.gv | grep -qx 'loop,step,name' \
    || fail "--format csv did not win over the extension .gv"
run_in forms loops --distinct --output loops.gv run.txt
dot -Tsvg forms/loops.gv > forms/loops.svg 2> err.txt && [ ! -s err.txt ] \
    || { fail "dot -Tsvg refused loops.gv:"; cat err.txt forms/loops.gv; }
python3 -c '
import sys, xml.etree.ElementTree as tree
svg = "{http://www.w3.org/2000/svg}"
names = open(sys.argv[2], encoding="utf-8").read().splitlines()
root = tree.parse(sys.argv[1]).getroot()
groups = {kind: [g for g in root.iter(svg + "g") if g.get("class") == kind] for kind in ("node", "edge")}
labels = [g.find(svg + "text").text for g in groups["node"]]
assert labels == names, labels
assert len(groups["edge"]) == 3 and all(g.find(".//" + svg + "polygon") is not None for g in groups["edge"])
' forms/loops.svg forms/expected_names.txt || fail "dot -Tsvg: not the names and arrows of the loops"

# --- The command line: a format that is none, an extension that says none, --count alone.
for arguments in "--format svg run.txt" "--output loops.svg run.txt" "--count run.txt" \
                 "run.txt other.txt"; do
    # shellcheck disable=SC2086 # the words of a case are its arguments
    run_in triangle loops $arguments
    [ "$status" -eq 2 ] && [ ! -s out.txt ] && grep -q '^Usage: loopfinder-names' err.txt \
        || fail "loops $arguments: status $status, wanted 2 and the usage"
done
# A write that fails: standard output on a full disk, and an output file there.
if [ -w /dev/full ]; then
    (cd triangle && "$names_program" loops run.txt > /dev/full 2> ../err.txt)
    status=$?
    [ "$status" -eq 1 ] && [ "$(cat err.txt)" = 'loopfinder-names: standard output: No space left on device (os error 28)' ] \
        || { fail "loops > /dev/full: status $status"; cat err.txt; }
    ln -s /dev/full triangle/full.txt
    run_in triangle loops --output full.txt run.txt
    [ "$status" -eq 1 ] && [ "$(cat err.txt)" = 'loopfinder-names: full.txt: No space left on device (os error 28)' ] \
        || { fail "loops --output full.txt: status $status"; cat err.txt; }
fi
[ "$failed" -eq 0 ] && echo "loopfinder-names loops: passed"
exit "$failed"
