#!/bin/sh
# loopfinder-names as a user meets it: its exit statuses, what it says on standard error, and
# that it writes nothing from an input it cannot read. The library's tests hold the details.
# Usage: tests/names_cli_test.sh LOOPFINDER_NAMES
set -u
names_program=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/loopfinder-names.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
printf 'a -> b\nb -> c\nc -> a\na -> b\nc c\n' > edges.txt
printf 'a b\nb c -> d\n"open\n' > bad.txt
printf 'a -> b -> typo\n' > chain.txt
printf 'Starting...\nList of loops:\n \342\200\242 Loop (1, 2, 3, 1) is a cycle\n' > run.txt
printf 'Starting...\n' > cut.txt
failed=0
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
edges.txt:5: note: 1 self loop(s) kept, which no loop of three or more nodes can hold; the first is here'
check data edges.txt
[ "$(cat Data.txt)" = "$(printf '1:2\n2:3\n3:1,3\n1,2,3')" ] || { echo "Data.txt:"; cat Data.txt; failed=1; }
want_status=1 want_stderr="bad.txt:2:5: expected the end of the line after the edge b -> c: one edge per line
bad.txt:3:1: the quoted name has no closing '\"'"
check data bad.txt
[ ! -e Data.txt ] && [ ! -e names.txt ] || { echo "files written from bad.txt"; failed=1; }
want_status=1 want_stderr='chain.txt:1:11: typo is no node of the edge list'
check data edges.txt --chain chain.txt
want_status=1 want_stderr='loopfinder-names: missing.txt: No such file or directory'
check data missing.txt
awk 'BEGIN { for (k = 1; k <= 300; ++k) print "n" k " n" k + 1 }' > long.txt
want_status=0 want_stderr="loopfinder-names: note: with a chain of 301 ids, loopfinder tests 44850 candidates and prints about 4 million ids of trace; --chain, or examples/cycle_chain.py, gives a shorter chain"
check data long.txt
if [ -w /dev/full ]; then
    mkdir full && ln -s /dev/full full/Data.txt
    want_status=1 want_stderr='loopfinder-names: full/Data.txt: No space left on device'
    check data edges.txt --folder full
fi
# Under a file-size limit of 512 bytes (SIGXFSZ ignored, so the write fails with EFBIG), the
# long list's Data.txt cannot be written: the previous one stays and no temporary file is left.
mkdir limited && printf 'previous\n' > limited/Data.txt
(trap '' XFSZ; ulimit -f 1; "$names_program" data long.txt --folder limited > out.txt 2> err.txt)
status=$?
[ "$status" -eq 1 ] && [ "$(tail -n 1 err.txt)" = 'loopfinder-names: limited/Data.txt: File too large' ] \
    && [ "$(cat limited/Data.txt)" = previous ] && [ "$(ls -A limited)" = Data.txt ] \
    || { echo "data under ulimit -f 1: status $status"; cat err.txt; ls -A limited; failed=1; }
printf '1\ta\n2\tb\n3\tc\n' > names.txt
"$names_program" loops run.txt > out.txt 2> err.txt
[ $? -eq 0 ] && [ "$(cat out.txt)" = "a -> b -> c -> a" ] || { echo "loops run.txt:"; cat out.txt err.txt; failed=1; }
want_status=1 want_stderr="loopfinder-names: cut.txt: no \"List of loops:\" line: give it loopfinder's standard output"
printf '1\ta\n' > names.txt
"$names_program" loops cut.txt > out.txt 2> err.txt
[ $? -eq 1 ] && [ "$(cat err.txt)" = "$want_stderr" ] || { echo "loops cut.txt:"; cat err.txt; failed=1; }
for arguments in "" "sort edges.txt" "data" "data edges.txt --chain" "loops --folder x"; do
    # shellcheck disable=SC2086 # the words of a case are its arguments
    "$names_program" $arguments > out.txt 2> err.txt
    status=$?
    [ "$status" -eq 2 ] && grep -q '^Usage: loopfinder-names data' err.txt \
        || { echo "loopfinder-names $arguments: status $status, wanted 2 and the usage"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "loopfinder-names from the command line: passed"
exit "$failed"
