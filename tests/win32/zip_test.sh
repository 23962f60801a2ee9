#!/usr/bin/env bash
# The Windows zip as the store gets it: it holds exactly the shipped programs
# and the operator's note, and dbupgrade.exe runs and db_upgrade_pos.exe opens
# out of it with nothing else beside them, in the Wine prefix that WINEPREFIX
# names, on the display that DISPLAY names (with_display.sh gives one);
# DBUP_WINDOW_DRIVER names window_driver.exe.
#   zip_test.sh BUILD_DIR PROGRAM...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/dbup-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" > /dev/null
zips=("$work"/out/*.zip)
[ ${#zips[@]} -eq 1 ] || { echo "cpack made ${#zips[@]} zips" >&2; exit 1; }
(cd "$work" && cmake -E tar xf "${zips[0]}")
folder="$work/$(basename "${zips[0]}" .zip)"

expected=$(printf '%s\n' README.txt "${@/%/.exe}" | LC_ALL=C sort)
held=$(cd "$folder" && ls | LC_ALL=C sort)
[ "$held" = "$expected" ] || { printf 'the zip holds:\n%s\nexpected:\n%s\n' "$held" "$expected" >&2; exit 1; }

# Older Notepad reads the note as UTF-8 only with the mark, and breaks lines only at CR LF.
[ "$(head -c 3 "$folder/README.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || { echo "README.txt lacks the UTF-8 mark" >&2; exit 1; }
! grep -q $'[^\r]$' "$folder/README.txt" || { echo "README.txt has lines without CR LF" >&2; exit 1; }

usage=$(cd "$folder" && timeout 60 "$here/wine_run.sh" dbupgrade.exe --help)
grep -q '^usage: dbupgrade' <<< "$usage" || { echo "dbupgrade.exe --help said: $usage" >&2; exit 1; }

# The window opens, connects to a server that refuses at once, says so and
# disables cb_1; the driver closes the messages, then the window.
(cd "$folder" && timeout 60 "$here/wine_run.sh" reg add 'HKLM\SOFTWARE\vantrel' /v SERVERNAME /t REG_SZ /d '127.0.0.1,1' /f /reg:32 > /dev/null)
(cd "$folder" && exec timeout 60 "$here/wine_run.sh" db_upgrade_pos.exe) < /dev/null > "$work/window.log" 2>&1 &
window=$!
driven=$(cd "$work" && timeout 60 "$here/wine_run.sh" "${DBUP_WINDOW_DRIVER:?DBUP_WINDOW_DRIVER must name window_driver.exe}" window.bmp) ||
    { echo "window_driver: $driven" >&2; cat "$work/window.log" >&2; exit 1; }
wait "$window" || { echo "db_upgrade_pos.exe exited with $?" >&2; cat "$work/window.log" >&2; exit 1; }
grep -qx 'cb_1: disabled' <<< "$driven" || { echo "db_upgrade_pos.exe, driven: $driven" >&2; exit 1; }
