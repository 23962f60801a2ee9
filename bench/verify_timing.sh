#!/usr/bin/env bash
# Times a full `dbupgrade verify` against the TDS test peer on 127.0.0.1: the
# catalogue's checks, the procedures of an installed script directory of
# SCRIPTS files and of a package of ENTRIES entries, every object present.
# The baseline, in the same run, is `dbupgrade backup`: the same connection
# and lock with one statement after it, so that the difference is the cost
# of the checks. Prints the number of checks and of the queries that carried
# them, the medians of RUNS runs (wall time) and the cost per check.
#
#   bench/verify_timing.sh [BUILD_DIR] [ENTRIES] [SCRIPTS] [RUNS]
#
# BUILD_DIR defaults to build (the default preset) and must hold dbupgrade
# and the test peer tests/tds_peer.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
entries=${2:-300}
scripts=${3:-100}
runs=${4:-9}
dbupgrade=$build/src/cli/dbupgrade
peer_bin=$build/tests/tds_peer
for bin in "$dbupgrade" "$peer_bin"; do
    [ -x "$bin" ] || { echo "missing $bin: build the default preset first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/verify-bench.XXXXXX")
peer_pid=""
cleanup() {
    [ -n "$peer_pid" ] && kill "$peer_pid" 2> /dev/null && wait "$peer_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A procedure script as the package and the retail software hold them: GBK, CR LF.
procedure() {
    printf 'drop procedure %s\r\ngo\r\ncreate procedure %s as\r\nbegin\r\n\tselect '"'"'会员积分查询'"'"'\r\nend\r\n' "$1" "$1" |
        iconv -f UTF-8 -t GBK
}
mkdir -p "$work/pr_tr" "$work/retail/32k" "$work/run"
for ((i = 1; i <= entries; i++)); do procedure "pr_pkg_$i" > "$work/pr_tr/pr_pkg_${i}_MS.sql"; done
for ((i = 1; i <= scripts; i++)); do
    { procedure "pr_dir_$i"; printf 'GO\r\n'; } > "$work/retail/32k/pr_dir_$i.sql"
done
if ((entries > 0)); then
    "$dbupgrade" pack "$work/pr_tr" -o "$work/run/db.dat" > /dev/null
else
    printf '@@@@' > "$work/run/db.dat"  # pack refuses a directory without scripts
fi

coproc PEER { exec "$peer_bin" --port 0 --final-marker --objects-present --record "$work/requests.txt"; }
peer_pid=$PEER_PID
read -r -t 10 server_name <&"${PEER[0]}"
cat > "$work/settings.ini" << INI
SERVERNAME=$server_name
DATABASE=pos
PATH=$work/retail
INI

time_us() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null
    local status=$?
    local end=$EPOCHREALTIME
    echo $((${end/./} - ${start/./}))
    return $status
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
queries() { grep -c '^batch: select case when ' "$work/requests.txt" || true; }

verify=("$dbupgrade" verify --settings "$work/settings.ini" --run-dir "$work/run")
baseline=("$dbupgrade" backup /srv/pos.bak --settings "$work/settings.ini")
"${verify[@]}" > "$work/verify.out" || { echo "verify failed:" >&2; cat "$work/verify.out" >&2; exit 1; }
"${baseline[@]}" > /dev/null
before=$(queries)
"${verify[@]}" > /dev/null
sent=$(($(queries) - before))
checks=$(tail -1 "$work/verify.out" | sed -n 's/^verify: \([0-9]*\) checks.*/\1/p')

verify_times=() baseline_times=()
for ((r = 1; r <= runs; r++)); do
    baseline_times+=("$(time_us "${baseline[@]}")")
    verify_times+=("$(time_us "${verify[@]}")")
done
verify_us=$(printf '%s\n' "${verify_times[@]}" | median)
baseline_us=$(printf '%s\n' "${baseline_times[@]}" | median)
echo "checks of one verify: $checks ($entries package entries, $scripts scripts), in $sent queries"
echo "$(tail -1 "$work/verify.out")"
echo "median of $runs: verify ${verify_us} us, baseline (connect, lock, backup) ${baseline_us} us"
echo "the checks: $((verify_us - baseline_us)) us, $(((verify_us - baseline_us) / checks)) us per check"
