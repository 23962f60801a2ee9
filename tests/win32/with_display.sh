#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, a free display number),
# which ends with it:  with_display.sh COMMAND [ARGS]
# The server of the Wine prefix that WINEPREFIX names is ended before and
# after, so that no Wine process of the prefix holds on to another display,
# or to this one once it is gone.
set -euo pipefail

end_wine() {
    if [ -n "${WINEPREFIX:-}" ]; then timeout 30 wineserver --kill 2>/dev/null || true; fi
}

number=$(mktemp)
xvfb=
finish() {
    end_wine
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
    rm -f "$number"
}
trap finish EXIT

end_wine
# Xvfb picks a free display and writes its number, then a line end, to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
    grep -q '^[0-9]\+$' "$number" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
grep -q '^[0-9]\+$' "$number" || { echo "with_display.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number")"
"$@"
