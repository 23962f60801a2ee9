#!/usr/bin/env bash
# Makes or removes a directory of small procedure scripts for the Windows
# tests, from the Linux side, where making 45,000 files takes a second:
#   many_scripts.sh create DIR COUNT   p100000.sql, p100001.sql, ... (an old DIR is removed first)
#   many_scripts.sh remove DIR
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 create DIR COUNT | remove DIR" >&2; exit 2; }
rm -rf "$2"
[ "$1" = remove ] && exit 0
mkdir -p "$2"
awk -v dir="$2" -v count="$3" 'BEGIN {
    for (i = 0; i < count; i++) {
        file = sprintf("%s/p%d.sql", dir, 100000 + i)
        printf "create procedure p as begin select 1 end\r\n" > file
        close(file)
    }
}'
