#!/usr/bin/env bash
# Cross-builds TAVRO for Windows (MinGW-w64) and tests it under Wine: every Qt-free unit suite
# through CTest, then the programs end to end against simulated rigs on the Linux side.
# Needs the Linux release build's tavro-rigsim (scripts/test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows

build=build/windows

echo "=== windows: configure and build"
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tavro-rigsim

. scripts/wine-prefix.sh

# A COM port for the serial tests: COM9 is a pseudo-terminal held by a simulated rig.
rigsim="$PWD/build/release/bin/tavro-rigsim"
port_out=$(mktemp)
# The simulator runs until its standard input ends: a pipe held open by this script alone, so
# nothing of it outlives the run (a helper process would keep the caller's output open).
port_in=$(mktemp -u)
mkfifo "$port_in"
"$rigsim" --kind icom <"$port_in" >"$port_out" &
port_sim=$!
exec 9>"$port_in"
for _ in $(seq 100); do grep -q '^pty ' "$port_out" && break; sleep 0.1; done
ln -sfn "$(sed -n 's/^pty //p' "$port_out" | head -1)" "$WINEPREFIX/dosdevices/com9"
export TAVRO_TEST_COM=COM9

status=0
echo "=== windows: unit tests under Wine"
ctest --preset windows -j 2 || status=1
exec 9>&-
kill "$port_sim" 2>/dev/null || true
wait "$port_sim" 2>/dev/null || true
rm -f "$port_out" "$port_in"

echo "=== windows: end to end under Wine"
tests/windows/end_to_end.sh "$PWD/$build/bin" "$rigsim" || status=1
exit $status
