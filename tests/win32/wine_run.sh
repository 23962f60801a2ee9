#!/usr/bin/env bash
# Runs a Windows program under Wine in the test prefix that WINEPREFIX names
# (CTest's emulator for the cross-built tests): wine_run.sh PROGRAM [ARGS]
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"
# Wine would quietly make a new prefix, without the fonts and slowly.
[ -e "$WINEPREFIX/system.reg" ] || { echo "no Wine prefix at $WINEPREFIX (wine_prefix.sh create makes one)" >&2; exit 1; }

# A wineserver that the program starts keeps the program's standard error
# open until it exits, seconds later, and CTest waits for that. So the server,
# and the services that a new session starts, are started here, detached from
# the test's output; the server stays a few seconds for the next test.
if wineserver --persistent=10 </dev/null >/dev/null 2>&1; then
    timeout 60 wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
