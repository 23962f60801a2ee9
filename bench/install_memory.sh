#!/usr/bin/env bash
# Peak resident memory and wall time of `dbupgrade run` installing a package
# of ENTRIES entries (about 61 MB by default) against the TDS test peer on
# 127.0.0.1, measured with /usr/bin/time -v, against the package's size. In
# the same run and on the same package, `run --no-procs` (the same run
# without the installer) gives the installer's own time, `run --report` what
# the report adds, and BASELINE, when given, is another
# dbupgrade (an earlier build) measured alike, interleaved.
# Prints the medians of RUNS runs; exits 1 when the peak exceeds 1.5 times
# the package plus 32 MB.
#
#   bench/install_memory.sh [BUILD_DIR] [ENTRIES] [MEGABYTES] [RUNS]
#   BASELINE=/path/to/old/dbupgrade bench/install_memory.sh
#
# BUILD_DIR (default build) must hold dbupgrade and the test peer
# tests/tds_peer; make_bench_package comes from build-bench (preset bench).
# Each run gets a fresh peer, which keeps every request it receives.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-20000}
megabytes=${3:-58}
runs=${4:-5}
work_name=install-bench
source bench/package_run_setup.sh

# One run of DBUPGRADE with ARGS against a fresh peer whose marker names the
# last step: prints "<peak kB> <wall ms>".
measure() {
    local program=$1
    shift
    coproc PEER { exec "$peer_bin" --port 0 --marker 20170521; }
    peer_pid=$PEER_PID
    local server_name
    read -r -t 10 server_name <&"${PEER[0]}"
    printf 'SERVERNAME=%s\nDATABASE=pos\nPATH=%s\n' "$server_name" "$work/retail" > "$work/settings.ini"
    local status=0
    /usr/bin/time -v -o "$work/time.txt" "$program" run --settings "$work/settings.ini" --run-dir "$work/run" "$@" \
        > "$work/out.txt" 2>&1 || status=$?
    stop_peer
    if [ "$status" -ne 0 ]; then
        echo "$program run $* exited $status:" >&2
        tail -5 "$work/out.txt" >&2
        exit 1
    fi
    awk '/Maximum resident set size/ { kb = $NF }
         /Elapsed \(wall clock\)/ { n = split($NF, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; ms = s * 1000 }
         END { printf "%d %d\n", kb, ms }' "$work/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

cat "$work/run/db.dat" > /dev/null  # into the page cache first
labels="current no_procs report ${BASELINE:+baseline}"
declare -A peak time
for ((r = 1; r <= runs; r++)); do
    for label in $labels; do
        case $label in
            current) measure "$dbupgrade" > "$work/measured" ;;
            no_procs) measure "$dbupgrade" --no-procs > "$work/measured" ;;
            report) measure "$dbupgrade" --report "$work/report.json" > "$work/measured" ;;
            baseline) measure "$BASELINE" > "$work/measured" ;;
        esac
        read -r kb ms < "$work/measured"
        peak[$label]+="$kb "
        time[$label]+="$ms "
    done
done

mb() { awk -v b="$1" 'BEGIN { printf "%.1f", b / 1000000 }'; }
goal_kb=$(((package_bytes * 3 / 2 + 32 * 1000 * 1000) / 1024))
echo "package: $entries entries, $(mb "$package_bytes") MB; goal: peak <= 1.5 x package + 32 MB = $(mb $((goal_kb * 1024))) MB"
printf '%-10s %12s %10s %12s\n' run "peak MB" "x package" "wall ms"
for label in $labels; do
    kb=$(printf '%s\n' ${peak[$label]} | median)
    ms=$(printf '%s\n' ${time[$label]} | median)
    printf '%-10s %12s %10s %12s\n' "$label" "$(mb $((kb * 1024)))" \
        "$(awk -v k="$kb" -v p="$package_bytes" 'BEGIN { printf "%.2f", k * 1024 / p }')" "$ms"
done
current_ms=$(printf '%s\n' ${time[current]} | median)
no_procs_ms=$(printf '%s\n' ${time[no_procs]} | median)
echo "installer: $((current_ms - no_procs_ms)) ms, $(((current_ms - no_procs_ms) * 1000 / entries)) us per entry (median of $runs runs)"
current_kb=$(printf '%s\n' ${peak[current]} | median)
if ((current_kb <= goal_kb)); then echo "goal met"; else echo "goal missed"; exit 1; fi
