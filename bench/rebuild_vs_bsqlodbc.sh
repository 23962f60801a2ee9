#!/usr/bin/env bash
# Times the script-directory rebuild of 2,000 generated GBK script files
# through the real client (OdbcSession over FreeTDS, wf_exec_sql) against
# FreeTDS's own bsqlodbc running the same batches, both against the TDS test
# peer on 127.0.0.1, in the same run. Whole-process wall times; best of N.
#
#   bench/rebuild_vs_bsqlodbc.sh [BUILD_DIR] [FILES] [ROUNDS]
#
# BUILD_DIR defaults to build-bench (the bench preset) and must hold
# rebuild_timing; the peer comes from the tests' build, PEER_BUILD_DIR
# (default build, the default preset).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
files=${2:-2000}
rounds=${3:-5}
peer_bin="${PEER_BUILD_DIR:-build}/tests/tds_peer"
rebuild_bin="$build/bench/rebuild_timing"
for bin in "$peer_bin" "$rebuild_bin"; do
    [ -x "$bin" ] || { echo "missing $bin: build the bench and default presets first" >&2; exit 1; }
done
command -v bsqlodbc > /dev/null || { echo "bsqlodbc missing: apt-get install freetds-bin" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/rebuild-bench.XXXXXX")
peer_pid=""
cleanup() {
    [ -n "$peer_pid" ] && kill "$peer_pid" 2> /dev/null && wait "$peer_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Scripts as the retail software installs them: GBK, CR LF, GO lines.
mkdir -p "$work/retail/32k"
for ((i = 1; i <= files; i++)); do
    printf 'create procedure p_%04d as\r\nbegin\r\n\tselect '"'"'会员积分查询 %d'"'"'\r\nend\r\nGO\r\n' "$i" "$i" |
        iconv -f UTF-8 -t GBK > "$work/retail/32k/p_$(printf %04d "$i").sql"
done
cat "$work"/retail/32k/*.sql > "$work/all.sql"

coproc PEER { exec "$peer_bin" --port 0 --final-marker --record "$work/requests.txt"; }
peer_pid=$PEER_PID
read -r -t 10 server_name <&"${PEER[0]}"
port=${server_name#*,}

cat > "$work/settings.ini" << INI
SERVERNAME=$server_name
DATABASE=pos
PATH=$work/retail
INI
# bsqlodbc names a data source; the same driver options as the session's.
cat > "$work/odbc.ini" << INI
[peer]
Driver=FreeTDS
Server=127.0.0.1
Port=$port
Database=pos
ClientCharset=GBK
TDS_Version=7.4
INI
export ODBCINI="$work/odbc.ini"

# Requests the peer has seen: the session sends plain batches, bsqlodbc
# prepares each one (sp_prepexec) and later unprepares it.
requests() { wc -l < "$work/requests.txt"; }
statements() { grep -c -E '^(batch: |rpc: sp_prepexec: )' "$work/requests.txt" || true; }
now_ns() { date +%s%N; }

# bsqlodbc has been seen to send fewer than all batches of the file in some
# runs (exit status 0, no message), so the comparison is per statement sent.
best_session=""
best_bsql=""
for ((r = 1; r <= rounds; r++)); do
    r0=$(requests) s0=$(statements)
    t0=$(now_ns)
    "$rebuild_bin" "$work/settings.ini" > /dev/null
    t1=$(now_ns)
    r1=$(requests) s1=$(statements)
    t2=$(now_ns)
    bsqlodbc -S peer -U vantrel -P qorbimt -D pos -i "$work/all.sql" -o /dev/null -e "$work/bsql.err"
    t3=$(now_ns)
    r2=$(requests) s2=$(statements)
    session_us=$(((t1 - t0) / 1000 / (s1 - s0)))
    bsql_us=$(((t3 - t2) / 1000 / (s2 - s1)))
    echo "round $r: session $(((t1 - t0) / 1000000)) ms, $((s1 - s0)) statements in $((r1 - r0)) requests," \
        "${session_us} us/statement; bsqlodbc $(((t3 - t2) / 1000000)) ms, $((s2 - s1)) statements in" \
        "$((r2 - r1)) requests, ${bsql_us} us/statement"
    if [ -z "$best_session" ] || [ "$session_us" -lt "$best_session" ]; then best_session=$session_us; fi
    if [ -z "$best_bsql" ] || [ "$bsql_us" -lt "$best_bsql" ]; then best_bsql=$bsql_us; fi
done
echo "best per statement: session ${best_session} us, bsqlodbc ${best_bsql} us," \
    "ratio $(awk "BEGIN { printf \"%.2f\", $best_session / $best_bsql }")"
