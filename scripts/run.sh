#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and opens the window.
#
# With a settings file (VANTREL_SETTINGS, else /etc/vantrel/settings.ini) the
# window connects to the SQL Server it names. Without one, a SQL Server
# stand-in (the TDS test peer) is started on 127.0.0.1 with a fresh database:
# no version marker yet, so one click on the upgrade button runs every step.
# The peer stops when the window closes; what it received is kept in a file.
#
# Without a display (no DISPLAY or WAYLAND_DISPLAY) a window cannot be shown:
# against the stand-in the same upgrade then runs headless through
# `dbupgrade run`, its messages in the terminal; against a configured server
# only the dry run is shown.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

window="$root/build/src/qt/db_upgrade_pos"
command="$root/build/src/cli/dbupgrade"
peer="$root/build/tests/tds_peer"

settings_file="${VANTREL_SETTINGS:-/etc/vantrel/settings.ini}"
if [ -n "${VANTREL_SETTINGS:-}" ] || [ -f /etc/vantrel/settings.ini ]; then
    echo "Settings: $settings_file"
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        exec "$window"
    fi
    # A real database is upgraded only by someone who asked for it: without a
    # window to click in, show what the upgrade would do instead.
    echo "No display: showing what the upgrade would do (dbupgrade run --dry-run)."
    echo "To upgrade for real without a window: $command run --settings $settings_file"
    exec "$command" run --settings "$settings_file" --dry-run
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/db_upgrade_pos.XXXXXX")
peer_pid=""
stop_peer() {
    [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null && wait "$peer_pid" 2>/dev/null
    if [ -f "$work/requests.txt" ]; then
        echo "The stand-in received $(wc -l < "$work/requests.txt") requests; they are listed in $work/requests.txt"
    fi
}
trap stop_peer EXIT
trap "exit 130" INT TERM

# The installed retail software: one script in PATH/32k for the rebuild step.
mkdir -p "$work/retail/32k" "$work/run" "$work/pr_tr"
printf 'create procedure pr_demo_rebuild as\r\nselect 1\r\nGO\r\n' > "$work/retail/32k/pr_demo_rebuild.sql"
# db.dat beside the tool, packed from one procedure meant for SQL Server.
printf 'drop procedure pr_MS_demo\r\ngo\r\ncreate procedure pr_MS_demo\r\nas\r\nbegin\r\nselect 1\r\nend\r\n' \
    > "$work/pr_tr/pr_MS_demo.sql"
"$command" pack "$work/pr_tr" -o "$work/run/db.dat" > /dev/null || echo "Could not pack db.dat: the installer will report it missing."

coproc PEER { exec "$peer" --port 0 --record "$work/requests.txt"; }
peer_pid=$PEER_PID
read -r -t 10 server_name <&"${PEER[0]}" || { echo "The SQL Server stand-in did not start." >&2; exit 1; }

cat > "$work/settings.ini" <<INI
SERVERNAME=$server_name
DATABASE=pos
PATH=$work/retail
INI

cat <<NOTE
No settings file (VANTREL_SETTINGS or /etc/vantrel/settings.ini) was found, so the tool
connects to a SQL Server stand-in on $server_name with a fresh database.
  settings:        $work/settings.ini
  requests seen:   $work/requests.txt (one line per request, as they arrive)
  run directory:   $work/run (holds db.dat)
NOTE

cd "$work/run"
export VANTREL_SETTINGS="$work/settings.ini"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "Click 数据库升级(&U) to run the upgrade; close the window to stop."
    "$window"
else
    echo "No display: running the same upgrade headless with dbupgrade run."
    "$command" run --run-dir "$work/run" || echo "dbupgrade run ended with status $?"
fi
