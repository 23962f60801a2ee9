#!/usr/bin/env bash
# Times the rollout playbook (deploy/ansible/upgrade-stores.yml, central mode)
# against STORES stores, each a TDS test peer on 127.0.0.1 starting with no
# version marker, once per fork count (ansible-playbook -f N), with fresh
# peers for each. The baseline, in the same run, is the tool's own cost per
# store: the median of RUNS `dbupgrade run --verify --report` against a fresh
# peer, without Ansible. Prints the wall time of each rollout, the time per
# store, and what Ansible adds per store at -f 1.
#
#   bench/rollout_timing.sh [BUILD_DIR] [STORES] [RUNS] [FORKS...]
#
# BUILD_DIR defaults to build (the default preset) and must hold dbupgrade
# and the test peer tests/tds_peer; FORKS default to 1 5 10 20.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
stores=${2:-100}
runs=${3:-9}
shift $(($# < 3 ? $# : 3))
forks=("$@")
[ ${#forks[@]} -gt 0 ] || forks=(1 5 10 20)
dbupgrade=$(realpath "$build/src/cli/dbupgrade")
peer_bin=$(realpath "$build/tests/tds_peer")
playbook=$PWD/deploy/ansible/upgrade-stores.yml
for bin in "$dbupgrade" "$peer_bin"; do
    [ -x "$bin" ] || { echo "missing $bin: build the default preset first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/rollout-bench.XXXXXX")
peer_pids=()
stop_peers() {
    for pid in "${peer_pids[@]}"; do kill "$pid" 2> /dev/null || true; done
    for pid in "${peer_pids[@]}"; do wait "$pid" 2> /dev/null || true; done
    peer_pids=()
}
trap 'stop_peers; rm -rf "$work"' EXIT
export ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp

mkdir -p "$work/pr_tr" "$work/retail/32k" "$work/run"
printf 'drop procedure pr_a\r\ngo\r\ncreate procedure pr_a\r\nas\r\nbegin\r\nselect 1\r\nend' > "$work/pr_tr/pr_a_MS.sql"
printf "print 'a'\r\nGO\r\n" > "$work/retail/32k/a.sql"
"$dbupgrade" pack "$work/pr_tr" -o "$work/run/db.dat" > /dev/null

# Starts one peer; its SERVERNAME is the first line of $work/peer-<n>.out.
start_peer() {
    "$peer_bin" --port 0 --objects-present > "$work/peer-$1.out" &
    peer_pids+=($!)
}

server_name() {
    local line=""
    for _ in $(seq 100); do
        line=$(head -n 1 "$work/peer-$1.out" 2> /dev/null || true)
        [ -n "$line" ] && { echo "$line"; return; }
        sleep 0.1
    done
    echo "peer $1 did not start" >&2
    exit 1
}

start_fleet() {
    for ((i = 1; i <= stores; i++)); do start_peer "$i"; done
    { echo "all:"; echo "  hosts:"; } > "$work/stores.yml"
    for ((i = 1; i <= stores; i++)); do
        printf '    store-%03d:\n      store_server: "%s"\n      store_database: pos\n' "$i" "$(server_name "$i")"
    done >> "$work/stores.yml"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The tool alone: one store's run, as the playbook runs it.
for ((r = 1; r <= runs; r++)); do
    start_peer "solo"
    printf 'SERVERNAME=%s\nDATABASE=pos\nPATH=%s\n' "$(server_name solo)" "$work/retail" > "$work/solo.ini"
    start=$EPOCHREALTIME
    "$dbupgrade" run --settings "$work/solo.ini" --run-dir "$work/run" --report "$work/solo.json" --verify > /dev/null
    end=$EPOCHREALTIME
    echo "$(((${end/./} - ${start/./}) / 1000))" >> "$work/solo-ms.txt"
    stop_peers
    rm -f "$work/peer-solo.out"
done
solo_ms=$(median < "$work/solo-ms.txt")
echo "dbupgrade run --verify alone: median ${solo_ms} ms of $runs runs"

for f in "${forks[@]}"; do
    start_fleet
    mkdir -p "$work/reports"
    start=$EPOCHREALTIME
    status=0
    ansible-playbook -i "$work/stores.yml" -f "$f" "$playbook" -e "dbupgrade_bin=$dbupgrade" \
        -e "release_dir=$work/run" -e "retail_dir=$work/retail" -e "reports_dir=$work/reports" \
        > "$work/ansible-$f.log" 2>&1 || status=$?
    end=$EPOCHREALTIME
    stop_peers
    done_count=$(grep -c '"exit_status": 0' "$work"/reports/*.json | awk -F: '{ s += $2 } END { print s }')
    rm -rf "$work/reports"
    ms=$(((${end/./} - ${start/./}) / 1000))
    printf -- '-f %-3s %d stores: %6.1f s, %5d ms per store, %d of them done, ansible-playbook exit %d\n' \
        "$f" "$stores" "$(echo "$ms / 1000" | bc -l)" $((ms / stores)) "$done_count" "$status"
    if [ "$f" = 1 ]; then
        echo "  at -f 1 Ansible adds $((ms / stores - solo_ms)) ms per store to the tool's ${solo_ms} ms"
    fi
done
