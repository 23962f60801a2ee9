#!/usr/bin/env bash
# Peak memory (maximum resident set, from GNU time) of `dbupgrade pack`,
# `check`, `unpack` and `prepare` against the data each holds, on two data
# sets: SMALL scripts of about 100 bytes (default 30,000, about 3 MB in all)
# and one script of BIG_MB megabytes (default 200). With a second dbupgrade,
# the baseline (say, the build of the commit before a change), both run on
# the same data in the same run, one after the other.
#
# Goal: each command peaks at no more than 2 x its data + 64 MB, where the
# data is the scripts' bytes for pack, the package's for check and unpack,
# and the one script's for prepare (of the small set: its first script).
# Exits 1 when the dbupgrade under test misses the goal.
#
#   bench/memory_peak.sh [BUILD_DIR] [BASELINE_DBUPGRADE]
#
# BUILD_DIR defaults to build (the default preset) and must hold dbupgrade.
# SMALL and BIG_MB in the environment change the data sets.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baseline=${2:-}
dbupgrade=$build/src/cli/dbupgrade
small=${SMALL:-30000}
big_mb=${BIG_MB:-200}
[ -x "$dbupgrade" ] || { echo "missing $dbupgrade: build the default preset first" >&2; exit 2; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "baseline $baseline is not an executable" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (package time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dbup-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# COUNT procedure scripts of about 100 bytes each, CR LF, as the packages hold them.
make_small() {
    mkdir -p "$1"
    awk -v dir="$1" -v count="$2" 'BEGIN {
        for (i = 1; i <= count; i++) {
            file = sprintf("%s/pr_small_%05d_MS.sql", dir, i)
            printf "drop procedure pr_small_%d\r\ngo\r\ncreate procedure pr_small_%d as\r\nbegin\r\n\tselect %d\r\nend\r\n", i, i, i > file
            close(file)
        }
    }'
}

# One procedure script of MEGABYTES megabytes: a header, then body lines.
make_big() {
    mkdir -p "$1"
    {
        printf 'drop procedure pr_big\r\ngo\r\ncreate procedure pr_big as\r\nbegin\r\n'
        # Through a process substitution: `yes` ends by SIGPIPE, which pipefail would count.
        head -c $(($2 * 1024 * 1024)) < <(yes $'\tselect 1234567890 -- body line\r')
        printf 'end\r\n'
    } > "$1/pr_big_MS.sql"
}

# Peak resident set of one run, in kilobytes; the command must succeed.
peak_kb() {
    local out
    out=$(mktemp "$work/time.XXXXXX")
    if ! /usr/bin/time -f %M -o "$out" "$@" > /dev/null; then
        echo "failed: $*" >&2
        exit 2
    fi
    tail -n 1 "$out"
}

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1048576 }'; }
bytes_of_dir() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }

# Peaks of the four commands of TOOL on the data set in DIR/src, one line each:
# command, data bytes, peak kilobytes.
measure() {
    local tool=$1 dir=$2 first
    rm -rf "$dir/out" && mkdir -p "$dir/out"
    first=$(find "$dir/src" -type f | sort | awk 'NR == 1')
    echo "pack $(bytes_of_dir "$dir/src") $(peak_kb "$tool" pack "$dir/src" -o "$dir/out/db.dat")"
    echo "check $(stat -c %s "$dir/out/db.dat") $(peak_kb "$tool" check "$dir/out/db.dat")"
    echo "unpack $(stat -c %s "$dir/out/db.dat") $(peak_kb "$tool" unpack "$dir/out/db.dat" -C "$dir/out/unpacked")"
    echo "prepare $(stat -c %s "$first") $(peak_kb "$tool" prepare "$first")"
}

make_small "$work/small/src" "$small"
make_big "$work/big/src" "$big_mb"

missed=0
printf '%-8s %-7s %10s %10s %12s %12s\n' set command "data MB" "goal MB" "baseline MB" "peak MB"
for set in small big; do
    # Into files first, so that a failed command stops the benchmark.
    : > "$work/$set.before"
    [ -z "$baseline" ] || measure "$baseline" "$work/$set" > "$work/$set.before"
    measure "$dbupgrade" "$work/$set" > "$work/$set.after"
    declare -A before=()
    while read -r command _ kb; do before[$command]=$kb; done < "$work/$set.before"
    while read -r command data kb; do
        goal_kb=$(((2 * data + 64 * 1048576) / 1024))
        was=${before[$command]:-}
        printf '%-8s %-7s %10s %10s %12s %12s\n' "$set" "$command" "$(mb "$data")" "$(mb $((goal_kb * 1024)))" \
            "${was:+$(mb $((was * 1024)))}" "$(mb $((kb * 1024)))"
        ((kb <= goal_kb)) || missed=1
    done < "$work/$set.after"
    unset before
done
if ((missed)); then echo "goal missed: a command peaks above 2 x its data + 64 MB"; exit 1; fi
echo "goal met: every command within 2 x its data + 64 MB"
