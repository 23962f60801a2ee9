# Sourced by the benchmarks that run dbupgrade on a generated package against
# the test peer (install_memory.sh, report_memory.sh), after they set `build`,
# `entries`, `megabytes` and `work_name`: checks the programs, makes the work
# directory (removed on exit, with the peer stopped) and the package
# $work/run/db.dat, and sets dbupgrade, peer_bin, work, package_bytes and
# stop_peer (for the peer whose pid is in peer_pid).
dbupgrade=$build/src/cli/dbupgrade
peer_bin=$build/tests/tds_peer
maker=${MAKER:-build-bench/bench/make_bench_package}
for bin in "$dbupgrade" "$peer_bin" "$maker" ${BASELINE:+"$BASELINE"}; do
    [ -x "$bin" ] || { echo "missing $bin: build it first" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/$work_name.XXXXXX")
peer_pid=""
stop_peer() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2> /dev/null || true
        wait "$peer_pid" 2> /dev/null || true
    fi
    peer_pid=""
}
trap 'stop_peer; rm -rf "$work"' EXIT

mkdir -p "$work/run" "$work/retail/32k"
"$maker" "$work/run/db.dat" "$entries" "$megabytes"
package_bytes=$(stat -c %s "$work/run/db.dat")
