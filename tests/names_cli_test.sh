#!/bin/sh
# loopfinder-names as a user meets it: its exit statuses, what it says on standard error, that it
# writes nothing from an input it cannot read, that it never replaces a Data.txt it did not
# write, and that Data.txt and names.txt are replaced together or not at all. The library's
# tests hold the details.
# Usage: tests/names_cli_test.sh LOOPFINDER_NAMES
set -u
names_program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-names.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
title='Written by loopfinder-names; the names of its node ids are in names.txt'
printf 'a -> b\nb -> c\nc -> a\na -> b\nc c\n' > edges.txt
printf 'a b\nb c -> d\n"open\n' > bad.txt
printf 'a -> b -> typo\n' > chain.txt
printf 'Starting...\nList of loops:\n \342\200\242 Loop (1, 2, 3, 1) is a cycle\n' > run.txt
printf 'Starting...\n' > cut.txt
awk 'BEGIN { for (k = 1; k <= 300; ++k) print "n" k " n" k + 1 }' > long.txt
failed=0
fail() {
    echo "$*"
    failed=1
}
# Each case: the command, the exit status it must end with, and its standard error.
check() {
    rm -f Data.txt names.txt
    "$names_program" "$@" > out.txt 2> err.txt
    status=$?
    if [ "$status" -ne "$want_status" ] || [ "$(cat err.txt)" != "$want_stderr" ]; then
        echo "loopfinder-names $*: status $status, standard error:"; cat err.txt
        echo "wanted status $want_status, standard error:"; echo "$want_stderr"
        failed=1
    fi
}
want_status=0 want_stderr='edges.txt:4: note: 1 repeated edge(s) written once; the first repeat is here
edges.txt:5: note: 1 self loop(s) kept, which no loop of three or more nodes can hold; the first is here
loopfinder-names: the chain of 3 ids goes through 1 of the graph'"'"'s 1 cycle of three nodes or more, the shortest first'
check data edges.txt
[ "$(cat Data.txt)" = "$(printf '%s\n1:2\n2:3\n3:1,3\n1,2,3' "$title")" ] || { cat Data.txt; fail "Data.txt above"; }
# names.txt's header holds the size and CRC-64 of Data.txt and of the lines below it, the CRC
# that xz computes.
header=$(head -n 1 names.txt)
tail -n +2 names.txt > names-lines.txt
crcs=$(echo "$header" | sed -n 's/^# names for the Data.txt of [0-9]* bytes with CRC-64 \([0-9a-f]*\); [0-9]* bytes of names below with CRC-64 \([0-9a-f]*\)$/\1 \2/p')
[ "$header" = "# names for the Data.txt of $(wc -c < Data.txt) bytes with CRC-64 ${crcs% *}; $(wc -c < names-lines.txt) bytes of names below with CRC-64 ${crcs#* }" ] \
    || fail "names.txt's header: $header"
if command -v xz > /dev/null; then
    for file in Data.txt names-lines.txt; do
        xz -c --check=crc64 "$file" > "$file.xz"
        crc=$(xz --robot -lvv "$file.xz" | awk '$1 == "block" { print $11 }')
        want=${crcs% *}
        [ "$file" = Data.txt ] || want=${crcs#* }
        [ "$crc" = "$want" ] || fail "names.txt's header: $header; xz gives $file the CRC-64 $crc"
    done
fi
printf '\357\273\277a -> b\nb -> c\nc -> a\n' > bom.txt
want_status=0 want_stderr="loopfinder-names: the chain of 3 ids goes through 1 of the graph's 1 cycle of three nodes or more, the shortest first"
check data bom.txt
[ "$(sed -n 2p names.txt)" = "$(printf '1\ta')" ] || { cat names.txt; fail "names.txt above, from bom.txt"; }
want_status=1 want_stderr="bad.txt:2:5: expected the end of the line after the edge b -> c: one edge per line; quote names with blanks: \"b c\" -> d
bad.txt:3:1: the quoted name has no closing '\"'"
check data bad.txt
[ ! -e Data.txt ] && [ ! -e names.txt ] || fail "files written from bad.txt"
printf 'New York -> Boston\n' > blanks.txt
want_status=1 want_stderr='blanks.txt:1:10: expected the end of the line after the edge New -> York: one edge per line; quote names with blanks: "New York" -> Boston'
check data blanks.txt
want_status=1 want_stderr='chain.txt:1:11: typo is no node of the edge list'
check data edges.txt --chain chain.txt
want_status=1 want_stderr='loopfinder-names: missing.txt: No such file or directory (os error 2)'
check data missing.txt
# The chain: through the graph's cycles, or why there is none; every node, with a note on the
# trace when that is long.
want_status=0 want_stderr="loopfinder-names: note: with a chain of 301 ids, loopfinder tests 44850 candidates and prints about 4 million ids of trace; without --chain, the chain goes through the graph's cycles"
check data long.txt --chain nodes
[ "$(tail -n 1 Data.txt)" = "$(seq -s , 1 301)" ] || fail "data long.txt --chain nodes: the chain is not every node"
want_status=0 want_stderr='loopfinder-names: note: the graph has no cycle, so loopfinder finds no loop; the chain is empty'
check data long.txt
printf 'a b\nb a\nb c\nc b\n' > two.txt
want_status=0 want_stderr='loopfinder-names: note: every cycle of the graph has two nodes (a -> b -> a), which loopfinder never lists; the chain is empty'
check data two.txt
[ "$(tail -n 1 Data.txt)" = "3:2" ] || fail "data two.txt wrote a chain line"
# The strongly connected groups, largest first, names quoted as in an edge list.
printf '"x y" -> z\nz -> "x y"\na b\nb c\nc a\nc d\n' > groups.txt
"$names_program" groups groups.txt > out.txt 2> err.txt
[ $? -eq 0 ] && [ "$(cat out.txt)" = "$(printf 'a b c\n"x y" z')" ] \
    && [ "$(cat err.txt)" = "loopfinder-names: 2 groups, largest first: 3 nodes with a cycle of three or more, 2 nodes with two-node cycles only" ] \
    || { cat out.txt err.txt; fail "groups groups.txt"; }
"$names_program" groups long.txt > out.txt 2> err.txt
[ $? -eq 0 ] && [ ! -s out.txt ] && [ "$(cat err.txt)" = "loopfinder-names: no group: long.txt holds no cycle" ] \
    || { cat out.txt err.txt; fail "groups long.txt"; }

# A Data.txt written by hand, or by another tool, is replaced only with --force; one that
# loopfinder-names wrote is replaced without a word.
mkdir own && printf '1:2\n2:1\n1,2\n' > own/Data.txt
want_status=1 want_stderr="loopfinder-names: own/Data.txt was not written by loopfinder-names (its first line is not the title \"$title\"); --force replaces it"
check data edges.txt --folder own
[ "$(cat own/Data.txt)" = "$(printf '1:2\n2:1\n1,2')" ] && [ ! -e own/names.txt ] || fail "own/Data.txt replaced"
"$names_program" data edges.txt --folder own --force > out.txt 2>&1 && [ "$(head -n 1 own/Data.txt)" = "$title" ] \
    || { cat out.txt; fail "data --force did not replace own/Data.txt"; }
"$names_program" data long.txt --folder own > out.txt 2>&1 && [ "$(sed -n 2p own/names.txt)" = "$(printf '1\tn1')" ] \
    || { cat out.txt; fail "data did not replace its own own/Data.txt"; }
# Nor is the graph file itself replaced by its conversion, whatever path names it.
mkdir self && cp edges.txt self/Data.txt && cp edges.txt self/names.txt
for arguments in "self/Data.txt --folder self" "./self/../self/Data.txt --folder ./self" "self/names.txt --folder self"; do
    # shellcheck disable=SC2086 # the words of a case are its arguments
    "$names_program" data $arguments > out.txt 2> err.txt
    status=$?
    [ "$status" -eq 1 ] && grep -q ' is the graph file being read; --force replaces it$' err.txt \
        && cmp -s self/Data.txt edges.txt && cmp -s self/names.txt edges.txt \
        || { cat err.txt; fail "data $arguments: status $status"; }
done
"$names_program" data self/Data.txt --folder self --force > out.txt 2>&1 \
    && [ "$(head -n 1 self/Data.txt)" = "$title" ] || { cat out.txt; fail "data --force on its own input"; }

# A write that fails, of either file, leaves the previous pair as it was and no temporary file:
# under a file-size limit of 512 bytes (SIGXFSZ ignored, so the write fails with EFBIG) the long
# list's Data.txt cannot be written, nor the names.txt of a name of 600 bytes; on a full disk
# (/dev/full, written in place through a link) names.txt cannot be written.
long_name=$(awk 'BEGIN { while (length(s) < 600) s = s "x"; print s }')
printf '%s -> b\nb -> %s\n' "$long_name" "$long_name" > long_name.txt
mkdir limited && "$names_program" data edges.txt --folder limited > /dev/null 2>&1
cp limited/Data.txt previous-Data.txt && cp limited/names.txt previous-names.txt
for case in "long.txt Data.txt" "long_name.txt names.txt"; do
    set -- $case
    (trap '' XFSZ; ulimit -f 1; "$names_program" data "$1" --folder limited > out.txt 2> err.txt)
    status=$?
    [ "$status" -eq 1 ] && [ "$(cat err.txt)" = "loopfinder-names: limited/$2: File too large (os error 27)" ] \
        && cmp -s limited/Data.txt previous-Data.txt && cmp -s limited/names.txt previous-names.txt \
        && [ "$(ls -A limited | tr '\n' ' ')" = "Data.txt names.txt " ] \
        || { cat err.txt; ls -A limited; fail "data $1 under ulimit -f 1: status $status"; }
done
if [ -w /dev/full ]; then
    mkdir full && cp previous-Data.txt full/Data.txt && ln -s /dev/full full/names.txt
    want_status=1 want_stderr='loopfinder-names: full/names.txt: No space left on device (os error 28)'
    "$names_program" data long.txt --folder full > out.txt 2> err.txt
    status=$?
    [ "$status" -eq 1 ] && [ "$(cat err.txt)" = "$want_stderr" ] && cmp -s full/Data.txt previous-Data.txt \
        && [ "$(ls -A full | tr '\n' ' ')" = "Data.txt names.txt " ] \
        || { cat err.txt; ls -A full; fail "data with names.txt on a full disk: status $status"; }
fi

# loops names a run's ids from the pair data wrote; its refusals are tried in names_loops_test.sh.
rm -f Data.txt names.txt
printf 'a -> b\nb -> c\nc -> a\n' > triangle.txt
"$names_program" data triangle.txt > /dev/null 2>&1 || fail "data triangle.txt"
"$names_program" loops run.txt > out.txt 2> err.txt
[ $? -eq 0 ] && [ "$(cat out.txt)" = "a -> b -> c -> a" ] || { cat out.txt err.txt; fail "loops run.txt"; }
want_stderr="loopfinder-names: cut.txt: no \"List of loops:\" line: give it loopfinder's standard output"
"$names_program" loops cut.txt > out.txt 2> err.txt
[ $? -eq 1 ] && [ "$(cat err.txt)" = "$want_stderr" ] || { cat err.txt; fail "loops cut.txt"; }
"$names_program" --version > out.txt 2> err.txt
[ $? -eq 0 ] && grep -qx 'loopfinder-names [0-9][0-9.]*' out.txt || { cat out.txt err.txt; fail "--version"; }
"$names_program" --help > out.txt 2> err.txt
[ $? -eq 0 ] && grep -q '^Usage: loopfinder-names data' out.txt || { cat out.txt err.txt; fail "--help"; }
# A format option that its format has no use for is refused, not passed over.
for case in "--format=xml|--format xml: the formats are edges, dot, csv, tsv and graphml" \
            "--label|--label is for DOT and GraphML files, not for edges.txt (read as edges)" \
            "--from=2|--from, --to and --no-header are for CSV and TSV files, not for edges.txt (read as edges)" \
            "--no-header --format=dot|--from, --to and --no-header are for CSV and TSV files, not for edges.txt (read as dot)" \
            "--label=|--label= needs a key: --label alone takes \"label\""; do
    # shellcheck disable=SC2086 # the words of a case are its arguments
    "$names_program" data edges.txt ${case%%|*} > out.txt 2> err.txt
    status=$?
    [ "$status" -eq 2 ] && [ "$(head -n 1 err.txt)" = "loopfinder-names: ${case#*|}" ] \
        || { head -n 1 err.txt; fail "data edges.txt ${case%%|*}: status $status"; }
done
for arguments in "" "sort edges.txt" "data" "data edges.txt --chain" "loops --folder x" "data edges.txt --force=yes" "groups" "groups a b" "groups edges.txt --force"; do
    # shellcheck disable=SC2086 # the words of a case are its arguments
    "$names_program" $arguments > out.txt 2> err.txt
    status=$?
    [ "$status" -eq 2 ] && grep -q '^Usage: loopfinder-names data' err.txt \
        || fail "loopfinder-names $arguments: status $status, wanted 2 and the usage"
done
[ "$failed" -eq 0 ] && echo "loopfinder-names from the command line: passed"
exit "$failed"
