#!/usr/bin/env bash
# What a report costs: peak resident memory (GNU time) of `dbupgrade run`,
# `run --report` and `run --report --verify` installing a package of ENTRIES
# entries (about 61 MB by default) against the TDS test peer on 127.0.0.1,
# and the size of the report of a run that went through and of one whose
# entry pr_MS_010000.sql failed. BASELINE, when given, is another dbupgrade
# (an earlier build) measured alike, interleaved, in the same run.
# Prints the medians of RUNS runs; exits 1 when `run --report --verify`
# peaks above 1.5 x the package + 32 MB or a report exceeds 64 KB.
#
#   bench/report_memory.sh [BUILD_DIR] [ENTRIES] [MEGABYTES] [RUNS]
#   BASELINE=/path/to/old/dbupgrade bench/report_memory.sh
#
# BUILD_DIR (default build) must hold dbupgrade and the test peer
# tests/tds_peer; make_bench_package comes from build-bench (preset bench).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-20000}
megabytes=${3:-58}
runs=${4:-3}
work_name=report-bench
source bench/package_run_setup.sh
failing="create procedure pr_ms_10000 @"
peer_extra=()

# One run of PROGRAM with ARGS against a fresh peer on the last step whose
# checks all find their object (with peer_extra added): prints "<peak kB>".
# Status 0 and 4 (the failing entry) are the runs measured.
measure() {
    local program=$1
    shift
    coproc PEER { exec "$peer_bin" --port 0 --final-marker --objects-present "${peer_extra[@]}"; }
    peer_pid=$PEER_PID
    local server_name
    read -r -t 10 server_name <&"${PEER[0]}"
    printf 'SERVERNAME=%s\nDATABASE=pos\nPATH=%s\n' "$server_name" "$work/retail" > "$work/settings.ini"
    local status=0
    /usr/bin/time -f %M -o "$work/time.txt" "$program" run --settings "$work/settings.ini" --run-dir "$work/run" \
        --no-progress "$@" > "$work/out.txt" 2>&1 || status=$?
    stop_peer
    if [ "$status" -ne 0 ] && [ "$status" -ne 4 ]; then
        echo "$program run $* exited $status:" >&2
        tail -5 "$work/out.txt" >&2
        exit 1
    fi
    tail -1 "$work/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1000000 }'; }

cat "$work/run/db.dat" > /dev/null  # into the page cache first
programs="after${BASELINE:+ before}"
program_of() { if [ "$1" = after ]; then echo "$dbupgrade"; else echo "$BASELINE"; fi; }
declare -A peak
for ((r = 1; r <= runs; r++)); do
    for who in $programs; do
        program=$(program_of "$who")
        peak[$who.run]+="$(measure "$program") "
        peak[$who.report]+="$(measure "$program" --report "$work/report.json") "
        peak[$who.verify]+="$(measure "$program" --report "$work/report.json" --verify) "
    done
done

goal_kb=$(((package_bytes * 3 / 2 + 32 * 1000 * 1000) / 1024))
echo "package: $entries entries, $(mb "$package_bytes") MB; goal: run --report --verify <= 1.5 x package + 32 MB = $(mb $((goal_kb * 1024))) MB"
echo "peak memory, median of $runs runs (MB, x package):"
printf '%-8s %-26s %10s %10s\n' build run "peak MB" "x package"
for who in $programs; do
    for kind in run report verify; do
        kb=$(printf '%s\n' ${peak[$who.$kind]} | median)
        case $kind in
            run) shown="run" ;;
            report) shown="run --report" ;;
            verify) shown="run --report --verify" ;;
        esac
        printf '%-8s %-26s %10s %10s\n' "$who" "$shown" "$(mb $((kb * 1024)))" \
            "$(awk -v k="$kb" -v p="$package_bytes" 'BEGIN { printf "%.2f", k * 1024 / p }')"
    done
done

# The report's size: of a run that went through, and of one whose entry failed.
echo "report size of run --report --verify (bytes):"
for who in $programs; do
    program=$(program_of "$who")
    measure "$program" --report "$work/through.json" --verify > /dev/null
    peer_extra=(--fail-prefix "$failing")
    measure "$program" --report "$work/failed.json" --verify > /dev/null
    peer_extra=()
    printf '%-8s went through: %10s   entry pr_MS_010000.sql failed: %10s\n' "$who" \
        "$(stat -c %s "$work/through.json")" "$(stat -c %s "$work/failed.json")"
    if [ "$who" = after ]; then largest=$(stat -c %s "$work/through.json" "$work/failed.json" | sort -n | tail -1); fi
done
verify_kb=$(printf '%s\n' ${peak[after.verify]} | median)
status=0
if ((verify_kb <= goal_kb)); then echo "memory goal met"; else echo "memory goal missed"; status=1; fi
if ((largest <= 64 * 1024)); then echo "size goal met (<= 64 KB)"; else echo "size goal missed (> 64 KB)"; status=1; fi
exit $status
