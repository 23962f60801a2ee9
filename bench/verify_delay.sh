#!/usr/bin/env bash
# Times `dbupgrade run` and `dbupgrade verify` over a slow link: through
# bench/delay_proxy.py at 0, 20 and 40 ms per round trip, against the same
# command straight to the TDS test peer on 127.0.0.1 in the same run.
#
#   bench/verify_delay.sh [BUILD_DIR] [BEFORE] [ENTRIES] [SCRIPTS] [RUNS]
#
# run: a full upgrade from no marker without procedures (--no-procs), on a
# fresh peer each time. verify: the catalogue's checks, SCRIPTS installed
# scripts (300) and a package of ENTRIES entries (1000), every object present.
# BEFORE, if given, is another dbupgrade (one that sends one query per check)
# whose verify is timed beside this build's. Prints the medians of RUNS (3)
# and the requests each command sent after its login.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
before=${2:-}
entries=${3:-1000}
scripts=${4:-300}
runs=${5:-3}
dbupgrade=$build/src/cli/dbupgrade
peer_bin=$build/tests/tds_peer
proxy=bench/delay_proxy.py
for bin in "$dbupgrade" "$peer_bin" ${before:+"$before"}; do
    [ -x "$bin" ] || { echo "missing $bin: build the default preset first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/verify-delay.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

procedure() {
    printf 'drop procedure %s\r\ngo\r\ncreate procedure %s as\r\nbegin\r\n\tselect 1\r\nend\r\n' "$1" "$1"
}
mkdir -p "$work/pr_tr" "$work/retail/32k" "$work/run" "$work/empty/32k"
for ((i = 1; i <= entries; i++)); do procedure "pr_pkg_$i" > "$work/pr_tr/pr_pkg_${i}_MS.sql"; done
for ((i = 1; i <= scripts; i++)); do
    { procedure "pr_dir_$i"; printf 'GO\r\n'; } > "$work/retail/32k/pr_dir_$i.sql"
done
"$dbupgrade" pack "$work/pr_tr" -o "$work/run/db.dat" > /dev/null

# server_line FILE: the "127.0.0.1,<port>" a program wrote to FILE, waiting up to 10 s.
server_line() {
    local line
    for ((i = 0; i < 100; i++)); do
        line=$(grep -m1 -E '^127\.0\.0\.1,[0-9]+$' "$1" || true)
        if [ -n "$line" ]; then echo "$line"; return; fi
        sleep 0.1
    done
    echo "no answer in $1" >&2
    exit 1
}
# start_peer ARGS...: a peer recording into $work/requests.txt; sets $peer.
start_peer() {
    : > "$work/requests.txt"
    "$peer_bin" --port 0 --record "$work/requests.txt" "$@" > "$work/peer.out" &
    peer_pid=$!
    pids+=("$peer_pid")
    peer=$(server_line "$work/peer.out")
}
stop() { kill "$1" 2> /dev/null && wait "$1" 2> /dev/null || true; }
# start_proxy MS: a proxy to $peer; sets $server.
start_proxy() {
    python3 "$proxy" --to "${peer##*,}" --round-trip-ms "$1" --seconds 600 > "$work/proxy.out" &
    proxy_pid=$!
    pids+=("$proxy_pid")
    server=$(server_line "$work/proxy.out")
}
settings() {  # settings SERVER RETAIL_DIR
    printf 'SERVERNAME=%s\nDATABASE=pos\nPATH=%s\n' "$1" "$2" > "$work/settings.ini"
}
time_ms() {
    local start=$EPOCHREALTIME
    "$@" > "$work/out.txt" || true
    local end=$EPOCHREALTIME
    echo $(((${end/./} - ${start/./}) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The requests after the login, kept in a file: the timings run in subshells.
count_requests() { grep -vc '^login: ' "$work/requests.txt" > "$work/count.txt" || true; }

# time_run DELAY: median ms of a full run from no marker ("-": no proxy).
time_run() {
    local times=()
    for ((r = 1; r <= runs; r++)); do
        start_peer
        server=$peer
        [ "$1" = - ] || start_proxy "$1"
        settings "$server" "$work/empty"
        times+=("$(time_ms "$dbupgrade" run --no-procs --settings "$work/settings.ini" --run-dir "$work/run")")
        count_requests
        [ "$1" = - ] || stop "$proxy_pid"
        stop "$peer_pid"
    done
    printf '%s\n' "${times[@]}" | median
}
# time_verify PROGRAM DELAY: median ms of a verify with every object present.
time_verify() {
    local times=()
    start_peer --marker 20170521 --objects-present
    server=$peer
    [ "$2" = - ] || start_proxy "$2"
    settings "$server" "$work/retail"
    for ((r = 1; r <= runs; r++)); do
        : > "$work/requests.txt"
        times+=("$(time_ms "$1" verify --settings "$work/settings.ini" --run-dir "$work/run")")
        count_requests
    done
    tail -1 "$work/out.txt" > "$work/closing.txt"
    [ "$2" = - ] || stop "$proxy_pid"
    stop "$peer_pid"
    printf '%s\n' "${times[@]}" | median
}

echo "medians of $runs, ms; verify: $entries package entries, $scripts scripts"
printf '%-22s %10s %10s %14s\n' "round trip" "run" "verify" "verify before"
for delay in - 0 20 40; do
    run_ms=$(time_run "$delay"); run_requests=$(cat "$work/count.txt")
    verify_ms=$(time_verify "$dbupgrade" "$delay"); verify_requests=$(cat "$work/count.txt")
    before_ms=-
    if [ -n "$before" ]; then
        before_ms=$(time_verify "$before" "$delay"); before_requests=$(cat "$work/count.txt")
    fi
    label=$([ "$delay" = - ] && echo "no proxy" || echo "proxy, $delay ms")
    printf '%-22s %10s %10s %14s\n' "$label" "$run_ms" "$verify_ms" "$before_ms"
done
echo "requests after the login: run $run_requests, verify $verify_requests${before:+, verify before $before_requests}"
echo "verify's closing line: $(cat "$work/closing.txt")"
