#!/usr/bin/env bash
# The relay benchmark for both builds in one run: the Linux bridge, then tavro.exe under Wine
# against the same simulated rigs, with their figures side by side at the end and judged: idle
# CPU of tavro.exe and of wineserver with a quiet ICOM read rig, and the relay median under Wine
# beside the Linux one (bench/bench_relay_latency.cpp says what is measured and the limits).
#   scripts/bench-windows.sh [--changes N] [--cpu-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
cmake --preset windows >/dev/null
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --build --preset windows -j "$jobs" --target tavro
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tavro bench_relay_latency

. scripts/wine-prefix.sh
build/release/bench/bench_relay_latency --wine-exe "$PWD/build/windows/bin/tavro.exe" "$@"
