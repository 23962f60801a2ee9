#!/usr/bin/env bash
# Makes or removes a Wine prefix for the Windows tests:
#   wine_prefix.sh create DIR   a fresh prefix (an old one at DIR is removed first)
#   wine_prefix.sh remove DIR   ends the prefix's wineserver, then deletes DIR
# The prefix gets code page 936 (see wine_env.sh) and font replacements that
# give SimSun and the default dialog font CJK glyphs; a fresh prefix has none
# and shows boxes instead of Chinese. Its windows draw their own frames, as
# the tests' displays have no window manager.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 create|remove DIR" >&2; exit 2; }
export WINEPREFIX="$2"
source "$(dirname "$0")/wine_env.sh"

remove() {
    [ -e "$WINEPREFIX" ] || return 0
    # Only what Wine made here, or an empty directory, is deleted.
    if [ ! -e "$WINEPREFIX/system.reg" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
        echo "$WINEPREFIX is not a Wine prefix; left alone" >&2
        return 1
    fi
    timeout 30 wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}

settings() {
    local face=(SimSun 宋体 NSimSun 新宋体 "MS Shell Dlg" "MS Shell Dlg 2" Tahoma)
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for f in "${face[@]}"; do printf '"%s"="WenQuanYi Micro Hei"\r\n' "$f"; done
    # No window manager runs on the tests' displays: Wine draws the frames
    # itself instead of waiting up to two seconds for one at every window
    # that closes.
    printf '\r\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"Managed"="N"\r\n'
}

create() {
    remove
    mkdir -p "$WINEPREFIX"
    # No display: nothing of the prefix's set-up needs one.
    DISPLAY= timeout 150 wineboot --init
    local reg="$WINEPREFIX/drive_c/settings.reg"
    settings | iconv -f UTF-8 -t UTF-16 > "$reg"
    timeout 60 wine regedit /S 'C:\settings.reg'
    rm -f "$reg"
    # The frames' buttons draw their symbols in Marlett, which this Wine
    # finds only among the prefix's fonts (package fonts-wine).
    cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    timeout 60 wineserver --wait
}

case "$1" in
    create) create ;;
    remove) remove ;;
    *) echo "usage: $0 create|remove DIR" >&2; exit 2 ;;
esac
