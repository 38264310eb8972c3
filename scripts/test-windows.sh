#!/usr/bin/env bash
# Cross-builds TAVRO for Windows (MinGW-w64) and tests it under Wine: every Qt-free unit suite
# through CTest, then the programs end to end against simulated rigs on the Linux side, then the
# window on a virtual display (Xvfb), whose screenshots are left in build/windows/, then the
# installer: installed, started and uninstalled.
# Needs the Linux release build's tavro-rigsim (scripts/test.sh builds it first).
# scripts/suites.sh says how each suite runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows

echo "=== windows: configure and build"
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavro-rigsim

. scripts/wine-prefix.sh
. scripts/suites.sh
trap 'stop_suite_helpers; wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
echo "=== windows: unit tests under Wine"
run_suite wine || status=1
echo "=== windows: a console standing for the terminal Wine was started from stays"
run_suite console || status=1
echo "=== windows: end to end under Wine"
run_suite end-to-end || status=1
echo "=== windows: the window under Wine on a virtual display"
run_suite window || status=1
echo "=== windows: the installer and the zip under Wine"
run_suite installer || status=1
exit $status
