#!/usr/bin/env bash
# The relay benchmark for both builds in one run: the Linux bridge, then tavro.exe under Wine
# against the same simulated rigs, with their figures side by side at the end
# (bench/bench_relay_latency.cpp says what is measured).
#   scripts/bench-windows.sh [--changes N] [--cpu-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target tavro
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavro bench_relay_latency

. scripts/wine-prefix.sh
build/release/bench/bench_relay_latency --wine-exe "$PWD/build/windows/bin/tavro.exe" "$@"
