#!/usr/bin/env bash
# Times the rollout playbook (deploy/ansible/upgrade-stores.yml, central mode)
# against Ansible's own floor: in the same run and with the same stores, a
# playbook that runs one trivial command per store on the control node. Each
# store is a TDS test peer on 127.0.0.1 starting with no version marker, fresh
# peers for each rollout. For each fork count (ansible-playbook -f N) it
# prints both wall times and their ratio; then, unless BIG_STORES is 0, it
# rolls out to BIG_STORES stores at -f BIG_FORKS and prints the wall time and
# the control node's peak memory (the summed resident set of ansible-playbook
# and everything it started, sampled every 0.2 s). The load average is
# printed with each figure: the machine may be shared.
#
#   bench/rollout_timing.sh [BUILD_DIR] [STORES] [BIG_STORES] [FORKS...]
#
# BUILD_DIR defaults to build (the default preset) and must hold dbupgrade and
# the test peer tests/tds_peer; STORES to 100, BIG_STORES to 1000 (at
# -f ${BIG_FORKS:-10}), FORKS to 1 10 20.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
stores=${2:-100}
big_stores=${3:-1000}
big_forks=${BIG_FORKS:-10}
shift $(($# < 3 ? $# : 3))
forks=("$@")
[ ${#forks[@]} -gt 0 ] || forks=(1 10 20)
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

# Ansible's floor: what any playbook pays for one command per store.
cat > "$work/floor.yml" << 'YML'
- name: One trivial command per store
  hosts: all
  gather_facts: false
  tasks:
    - name: Run true on the control node
      ansible.builtin.command:
        argv: ["true"]
      changed_when: false
      delegate_to: localhost
YML

# Starts COUNT peers and writes the inventory of one store per peer.
start_fleet() {
    local count=$1 i line
    for ((i = 1; i <= count; i++)); do
        "$peer_bin" --port 0 --objects-present > "$work/peer-$i.out" &
        peer_pids+=($!)
    done
    { echo "all:"; echo "  hosts:"; } > "$work/stores.yml"
    for ((i = 1; i <= count; i++)); do
        line=""
        for _ in $(seq 300); do
            line=$(head -n 1 "$work/peer-$i.out" 2> /dev/null || true)
            [ -n "$line" ] && break
            sleep 0.1
        done
        [ -n "$line" ] || { echo "peer $i did not start" >&2; exit 1; }
        printf '    store-%04d:\n      store_server: "%s"\n      store_database: pos\n' "$i" "$line"
    done >> "$work/stores.yml"
}

# Runs ansible-playbook in a session of its own and sets elapsed_ms,
# peak_kb (the session's summed resident set at its largest) and status.
time_playbook() {
    local log=$1 start end sid rss
    shift
    start=$EPOCHREALTIME
    setsid ansible-playbook -i "$work/stores.yml" "$@" > "$log" 2>&1 &
    sid=$!
    peak_kb=0
    while kill -0 "$sid" 2> /dev/null; do
        rss=$({ ps -o rss= -s "$sid" || true; } | awk '{ s += $1 } END { print s + 0 }')
        ((rss > peak_kb)) && peak_kb=$rss
        sleep 0.2
    done
    status=0
    wait "$sid" || status=$?
    end=$EPOCHREALTIME
    elapsed_ms=$(((${end/./} - ${start/./}) / 1000))
}

roll_out() {
    local count=$1 f=$2
    start_fleet "$count"
    rm -rf "$work/reports"
    time_playbook "$work/rollout-$f.log" -f "$f" "$playbook" -e "dbupgrade_bin=$dbupgrade" \
        -e "release_dir=$work/run" -e "retail_dir=$work/retail" -e "reports_dir=$work/reports"
    stop_peers
    done_count=$(cat "$work"/reports/*.json 2> /dev/null | grep -c '"exit_status": 0' || true)
}

load() { cut -d ' ' -f 1-3 /proc/loadavg; }

for f in "${forks[@]}"; do
    roll_out "$stores" "$f"
    rollout_ms=$elapsed_ms rollout_status=$status rollout_done=$done_count
    start_fleet "$stores"
    time_playbook "$work/floor-$f.log" -f "$f" "$work/floor.yml"
    stop_peers
    printf -- '-f %-3s %d stores: rollout %6.1f s (%d done, exit %d), floor %6.1f s, ratio %.2f  [load %s]\n' \
        "$f" "$stores" "$(bc -l <<< "$rollout_ms / 1000")" "$rollout_done" "$rollout_status" \
        "$(bc -l <<< "$elapsed_ms / 1000")" "$(bc -l <<< "$rollout_ms / $elapsed_ms")" "$(load)"
done

if ((big_stores > 0)); then
    roll_out "$big_stores" "$big_forks"
    printf -- '-f %-3s %d stores: rollout %6.1f s (%d done, exit %d), %d ms per store, control node peak %d MB  [load %s]\n' \
        "$big_forks" "$big_stores" "$(bc -l <<< "$elapsed_ms / 1000")" "$done_count" "$status" \
        $((elapsed_ms / big_stores)) $((peak_kb / 1024)) "$(load)"
fi
