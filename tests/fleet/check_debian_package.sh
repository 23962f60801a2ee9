#!/usr/bin/env bash
# Builds the Debian package of the command line from BUILD_DIR with cpack,
# checks its files and declared dependencies (dpkg-deb), then unpacks it and
# runs the packaged dbupgrade: a dry run against the TDS test peer on
# loopback, through the system's unixODBC and FreeTDS driver.
#   tests/fleet/check_debian_package.sh BUILD_DIR PEER_BIN
set -euo pipefail
build=$(cd "$1" && pwd)
peer_bin=$2
needed_packages=""
work=$(mktemp -d "${TMPDIR:-/tmp}/deb-check.XXXXXX")
peer_pid=""
trap '[ -z "$peer_pid" ] || kill "$peer_pid" 2> /dev/null; rm -rf "$work"' EXIT
fail() { echo "check_debian_package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/dbupgrade_*_amd64.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no single dbupgrade_<version>_amd64.deb in $(ls "$work/out")"
deb=${debs[0]}

[ "$(dpkg-deb -f "$deb" Package)" = dbupgrade ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
# The names alone, one a line, without their version bounds.
names=$(tr ',' '\n' <<< "$depends" | awk '{ print $1 }')
# The driver manager's tools and FreeTDS's driver, loaded at run time, and
# the package of every library the command links.
linked=$(objdump -p "$build/src/cli/dbupgrade" | awk '$1 == "NEEDED" { print $2 }')
for lib in $linked; do
    path=$(ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64/ && !found { print $NF; found = 1 }')
    [ -n "$path" ] || fail "$lib is not installed"
    # dpkg knows a library by the path its package installed, with or without /usr.
    owner=$({ dpkg -S "$path" || dpkg -S "$(realpath "$path")"; } 2> /dev/null | awk -F: 'NR == 1 { print $1 }')
    [ -n "$owner" ] || fail "no package holds $path"
    needed_packages+=" $owner"
done
for dep in unixodbc tdsodbc $needed_packages; do
    grep -qxF "$dep" <<< "$names" || fail "Depends lacks $dep: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for path in ./usr/bin/dbupgrade ./usr/share/dbupgrade/ansible/upgrade-stores.yml \
    ./usr/share/dbupgrade/ansible/tasks/on-store.yml ./usr/share/doc/dbupgrade/README.md; do
    grep -qxF "$path" <<< "$files" || fail "$path is not in the package"
done
# The command line only: no window program, nothing of the tests.
if grep -E 'db_upgrade_pos$|tds_peer|_test$' <<< "$files"; then fail "the package holds more than the command line"; fi

dpkg-deb -x "$deb" "$work/root"
"$peer_bin" --port 0 > "$work/peer.out" &
peer_pid=$!
for _ in $(seq 100); do [ -s "$work/peer.out" ] && break; sleep 0.1; done
server=$(head -n 1 "$work/peer.out")
[ -n "$server" ] || fail "the test peer did not start"
printf 'SERVERNAME=%s\nDATABASE=pos\nPATH=%s\n' "$server" "$work" > "$work/store.ini"
"$work/root/usr/bin/dbupgrade" run --settings "$work/store.ini" --no-procs --dry-run > "$work/dry-run.out" \
    || fail "the packaged dbupgrade's dry run ended with $?"
grep -q '^marker: ' "$work/dry-run.out" || fail "the dry run read no marker: $(head -n 5 "$work/dry-run.out")"
