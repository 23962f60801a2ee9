# Sourced by the Wine scripts of the Windows tests: the environment in which
# a Windows program runs the way it does on a Chinese store computer.
#
# WINEPREFIX names the test's own prefix (made by wine_prefix.sh). The
# process code page follows the C library's locale: zh_CN.UTF-8 gives code
# page 936 and UTF-8 file names (scripts/install-deps.sh --windows-cross
# generates it); DBUP_WINE_LOCALE=C.UTF-8 gives a Western Windows, code page
# 1252, on which the program's GBK text has to read right all the same.
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
export WINEPREFIX
export LC_ALL="${DBUP_WINE_LOCALE:-zh_CN.UTF-8}"
# A new prefix would offer to install Mono and Gecko in a dialog.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
