# Sourced by the bench scripts, not run: the words their command lines share.

# Whether $1 is a whole number from 1 to 2,000,000,000.
is_count() {
    case $1 in
        '' | *[!0-9]*) return 1 ;;
    esac
    [ "$1" -ge 1 ] && [ "$1" -le 2000000000 ]
}

# PROGRAM [BEFORE_PROGRAM] [RUNS] into program, before (empty without one) and runs ($1 runs
# when not given), then the script's arguments; the usage line and status 2 otherwise.
program_arguments() {
    default_runs=$1
    shift
    if [ $# -lt 1 ] || [ $# -gt 3 ]; then
        echo "usage: $0 PROGRAM [BEFORE_PROGRAM] [RUNS]" >&2
        exit 2
    fi
    program=$(realpath "$1")
    before=""
    if [ $# -ge 2 ] && [ -n "$2" ]; then
        before=$(realpath "$2")
    fi
    runs=${3:-$default_runs}
}
