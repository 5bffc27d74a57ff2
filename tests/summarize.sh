#!/bin/sh
# The closing line of `make test`: what every suite counted, added up, after the reason of each
# skipped test. Arguments: CTest's JUnit files and the fuzz targets' result files, which hold a
# line "passed NAME" or "failed NAME" per target; a file that is missing counts one failure,
# since its suite did not run to the end. With --stage LABEL first, the line of one stage
# instead: "== LABEL: N passed, N failed", without the reasons of the skips.
set -u
stage=""
if [ "${1:-}" = --stage ]; then
    stage=$2
    shift 2
fi
passed=0
failed=0
skipped=0
for file in "$@"; do
    if [ ! -s "$file" ]; then
        echo "no results in $file"
        failed=$((failed + 1))
        continue
    fi
    case $file in
        *.xml)
            counts=$(awk '
                /<testcase / { tests++; if ($0 ~ /status="notrun"/) { skip++; name = $0;
                    sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); pending = name } }
                /<failure/ { fail++ }
                pending != "" && /: Skipped$/ { getline reason; if (!quiet)
                    print "skipped: " pending ": " reason > "/dev/stderr"; pending = "" }
                END { printf "%d %d %d", tests - fail - skip, fail, skip }' \
                quiet="${stage:+1}" "$file")
            read -r suite_passed suite_failed suite_skipped <<COUNTS
$counts
COUNTS
            passed=$((passed + suite_passed))
            failed=$((failed + suite_failed))
            skipped=$((skipped + suite_skipped))
            ;;
        *)
            passed=$((passed + $(grep -c '^passed ' "$file")))
            failed=$((failed + $(grep -c '^failed ' "$file")))
            ;;
    esac
done 2>&1
if [ -n "$stage" ]; then
    echo "== $stage: $passed passed, $failed failed$([ "$skipped" -eq 0 ] || echo ", $skipped skipped")"
else
    echo "total: $passed passed, $failed failed, $skipped skipped"
fi
[ "$failed" -eq 0 ]
