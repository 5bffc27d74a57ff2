#!/bin/sh
# loopfinder-names data reads DOT, CSV, TSV and GraphML files: the format from the extension or
# --format, names from --label, columns from --from and --to, --no-header; a bad file is an
# error at its place, with exit status 1 and nothing written.
# Usage: tests/names_formats_test.sh LOOPFINDER_NAMES SOURCE_DIR
set -eu
names=$1
testdata=$2/src/names/testdata
scratch=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-formats.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0

# The edges that Data.txt and names.txt in the scratch folder hold, "FROM -> TO" sorted.
edges() {
    awk -F '\t' 'NR == FNR { if ($1 ~ /^[0-9]+$/) name[$1] = $2; next }
                 /^[0-9]+:[0-9,]+$/ { split($0, parts, ":"); n = split(parts[2], to, ",");
                                       for (k = 1; k <= n; ++k) print name[parts[1]] " -> " name[to[k]] }' \
        "$scratch/names.txt" "$scratch/Data.txt" | LC_ALL=C sort
}

# check WHAT EXPECTED_EDGES DATA_ARGUMENTS...: the edges of `data`'s output.
check() {
    what=$1 expected=$2
    shift 2
    rm -f "$scratch/Data.txt" "$scratch/names.txt"
    if ! "$names" data --folder "$scratch" "$@" > "$scratch/out" 2> "$scratch/err"; then
        echo "FAILED $what: exit status $?"; cat "$scratch/err"; failed=1; return
    fi
    got=$(edges)
    if [ "$got" != "$(printf "$expected" | LC_ALL=C sort)" ]; then
        echo "FAILED $what: edges"; echo "$got"; failed=1
    fi
}

# refused WHAT EXPECTED_STDERR_LINE DATA_ARGUMENTS...: exit status 1, the message, no files.
refused() {
    what=$1 message=$2
    shift 2
    rm -f "$scratch/Data.txt" "$scratch/names.txt"
    status=0
    "$names" data --folder "$scratch" "$@" > "$scratch/out" 2> "$scratch/err" || status=$?
    if [ "$status" -ne 1 ] || ! grep -qxF "$message" "$scratch/err" || [ -e "$scratch/Data.txt" ]; then
        echo "FAILED $what: status $status, stderr:"; cat "$scratch/err"; failed=1
    fi
}

check "an undirected DOT graph" 'a -> a\na -> b\nb -> a\nb -> c\nc -> a\na -> c\nc -> b\n' \
    "$testdata/dot/undirected.gv"
check "CMake's graph by labels" "$(gvpr 'E{print(tail.label, " -> ", head.label)}' \
    "$testdata/dot/cmake-graphviz.gv")\n" --label "$testdata/dot/cmake-graphviz.gv"
check "TSV with a header" 'os -> posixpath\nposixpath -> genericpath\ngenericpath -> os\ntyping -> collections abc\ncollections abc -> typing\n' \
    "$testdata/csv/imports.tsv"
check "CSV columns by name" 'Widgets -> Acme, Inc.\nGadgets "Pro" -> Widgets\nAcme, Inc. -> Gadgets "Pro"\nΣ -> Zoë\n' \
    --from "depends on" --to=name "$testdata/csv/spreadsheet-bom.csv"
check "CSV without a header" 'a -> b\nb -> c\nc -> a\nc -> d\n' --no-header "$testdata/csv/no-header.csv"
check "GraphML by labels" 'os -> posixpath\nposixpath -> genericpath\ngenericpath -> os\ngenericpath -> stat\n' \
    --label "$testdata/graphml/gephi.graphml"
cp "$testdata/dot/strict.gv" "$scratch/strict.txt"
check "--format over the extension" 'a -> b\na -> c\nb -> a\n' --format dot "$scratch/strict.txt"
printf 'from,to\nx\n' > "$scratch/short.csv"
refused "a short CSV row" "$scratch/short.csv:2:2: a row of 1 column, but the edge's columns are 1 and 2" \
    "$scratch/short.csv"
printf 'digraph {\n  a -> ;\n}\n' > "$scratch/bad.gv"
refused "a DOT syntax error" "$scratch/bad.gv:2:8: Graphviz: syntax error near ';'" "$scratch/bad.gv"

[ "$failed" -eq 0 ] && echo "loopfinder-names data reads every format: passed"
exit "$failed"
