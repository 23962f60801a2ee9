#!/usr/bin/env bash
# Times `dbupgrade summary` on the reports of a rollout, beside `cat` of the
# same files in the same run: 1,000 reports of format 2 (a few KB each) and 10
# reports of format 1 of about 70 MB each (every statement's text), written by
# bench/make_summary_reports.py. Prints the medians of RUNS runs (default 5)
# of the wall time and the peak memory (maximum resident set, GNU time) of
# each; with a second dbupgrade, the baseline (say, the build before a change),
# that one too, interleaved on the same files.
#
# Goal: summary's peak stays within the largest report it reads + 32 MB.
# Exits 1 when the dbupgrade under test misses it.
#
#   bench/summary_scale.sh [BUILD_DIR] [BASELINE_DBUPGRADE]
#
# BUILD_DIR defaults to build (the default preset) and must hold dbupgrade.
# SMALL (default 1000), LARGE (default 10) and LARGE_MB (default 70) in the
# environment change the data sets.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
baseline=${2:-}
dbupgrade=$build/src/cli/dbupgrade
runs=${RUNS:-5}
[ -x "$dbupgrade" ] || { echo "missing $dbupgrade: build the default preset first" >&2; exit 2; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "baseline $baseline is not an executable" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs GNU time (package time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/dbup-summary-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# "milliseconds kilobytes" of one run, output discarded. Summary exits 9
# when some store is not done, which the generated mix always has.
measure_once() {
    local out=$work/time start end status=0
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$out" "$@" > /dev/null || status=$?
    end=$EPOCHREALTIME
    if ((status != 0 && status != 9)); then
        echo "failed ($status): $*" >&2
        exit 2
    fi
    echo "$(((${end/./} - ${start/./}) / 1000)) $(tail -n 1 "$out")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Medians for each tool on the set in DIR: one line "tool ms kb" each.
measure_set() {
    local dir=$1 files
    files=("$dir"/*.json)
    declare -A ms=() kb=()
    local tools=(cat summary) 
    [ -z "$baseline" ] || tools+=(baseline)
    cat "${files[@]}" > /dev/null  # into the page cache first
    for _ in $(seq "$runs"); do
        for tool in "${tools[@]}"; do
            case $tool in
                cat) read -r t m < <(measure_once cat "${files[@]}") ;;
                summary) read -r t m < <(measure_once "$dbupgrade" summary "$dir") ;;
                baseline) read -r t m < <(measure_once "$baseline" summary "$dir") ;;
            esac
            ms[$tool]+="$t "
            kb[$tool]+="$m "
        done
    done
    for tool in "${tools[@]}"; do
        echo "$tool $(tr ' ' '\n' <<< "${ms[$tool]}" | grep . | median) $(tr ' ' '\n' <<< "${kb[$tool]}" | grep . | median)"
    done
}

python3 bench/make_summary_reports.py small "$work/small" "${SMALL:-1000}"
python3 bench/make_summary_reports.py large "$work/large" "${LARGE:-10}" "${LARGE_MB:-70}"

mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
missed=0
printf '%-6s %7s %9s %11s %-9s %10s %10s\n' set reports "total MB" "largest MB" tool "wall ms" "peak MB"
for set in small large; do
    count=$(find "$work/$set" -name '*.json' | wc -l)
    total_kb=$(du -k -c "$work/$set"/*.json | tail -n 1 | cut -f 1)
    largest=$(find "$work/$set" -name '*.json' -printf '%s\n' | sort -n | tail -n 1)
    while read -r tool t k; do
        printf '%-6s %7s %9s %11s %-9s %10s %10s\n' "$set" "$count" "$(mb "$total_kb")" \
            "$(mb $((largest / 1024)))" "$tool" "$t" "$(mb "$k")"
        [ "$tool" != summary ] || ((k * 1024 <= largest + 32 * 1048576)) || missed=1
    done < <(measure_set "$work/$set")
done
if ((missed)); then echo "goal missed: summary peaks above its largest report + 32 MB"; exit 1; fi
echo "goal met: summary within its largest report + 32 MB"
