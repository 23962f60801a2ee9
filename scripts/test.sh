#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs every test:
# the Linux suite, then the Windows edition of each width under Wine (the
# engine tests, the window, dbupgrade.exe and db_upgrade_pos.exe against the
# TDS test peer, the shipped programs and the zip), then the Linux suite once
# more with the tests' own upgrade step after the shipped ones, so that no test
# takes the shipped last step for the last; each suite with its own summary.
# Fails if any suite fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows-cross
cmake --preset default
cmake --build --preset default
for preset in windows-cross windows-cross-32 appended-step; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
done

status=0
QT_QPA_PLATFORM=offscreen ctest --preset default || status=1
# The Windows tests need the Linux build too: the tests of dbupgrade.exe and
# db_upgrade_pos.exe run beside the peer.
ctest --preset windows-cross || status=1
ctest --preset windows-cross-32 || status=1
ctest --preset appended-step || status=1
exit $status
