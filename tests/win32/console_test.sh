#!/usr/bin/env bash
# dbupgrade.exe in a console, as an operator opens one on a store computer:
# its Chinese reads right whatever the console's code page (936, the store
# computers' own, and 437, one without Chinese), while its output sent to a
# file stays GBK bytes. The console is Wine's cmd under a pseudo-terminal
# that script(1) makes; the Wine prefix is the one WINEPREFIX names.
#   console_test.sh DBUPGRADE_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/dbup-console.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/dbupgrade.exe"
cd "$work"

message='[Corvane商业管理软件] 找不到脚本目录：nowhere\'
reason='dbupgrade: pack: 找不到脚本目录：nowhere\ (exit 1)'

for codepage in 936 437; do
    timeout 120 script -qec "'$here/wine_run.sh' cmd /c \"chcp $codepage > nul & dbupgrade.exe pack nowhere\"" \
        typescript < /dev/null > /dev/null 2>&1 || true
    # What the terminal showed: Wine's console moves the cursor over blanks
    # (ESC [ n C) instead of writing them; its other sequences and the line
    # ends go.
    shown=$(perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[a-zA-Z]//g; s/\r//g' typescript)
    for line in "$message" "$reason"; do
        grep -qxF "$line" <<< "$shown" || { printf 'code page %s: no line "%s" in:\n%s\n' "$codepage" "$line" "$shown" >&2; exit 1; }
    done
done

status=0
timeout 120 "$here/wine_run.sh" dbupgrade.exe pack nowhere > out.txt 2> err.txt || status=$?
[ "$status" -eq 1 ] || { echo "redirected: exit $status" >&2; exit 1; }
[ "$(iconv -f GBK -t UTF-8 out.txt | tr -d '\r')" = "$message" ] || { echo "redirected output is not GBK:" >&2; od -c out.txt >&2; exit 1; }
iconv -f GBK -t UTF-8 err.txt | tr -d '\r' | grep -qxF "$reason" || { echo "redirected error is not GBK:" >&2; od -c err.txt >&2; exit 1; }
