#!/usr/bin/env bash
# Builds the Windows edition for both widths and makes its zips:
#   build-windows/db_upgrade_pos-<version>-win64.zip
#   build-windows-32/db_upgrade_pos-<version>-win32.zip
# each holding the shipped programs and the operator's note (README.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows-cross
for preset in windows-cross windows-cross-32; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    cpack --preset "$preset"
done
ls -l build-windows/db_upgrade_pos-*-win64.zip build-windows-32/db_upgrade_pos-*-win32.zip
