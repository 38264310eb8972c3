#!/usr/bin/env bash
# Cross-builds TAVRO for Windows (MinGW-w64) and tests it under Wine: every Qt-free unit suite
# through CTest, then the programs end to end against simulated rigs on the Linux side, then the
# window on a virtual display (Xvfb), whose screenshots are left in build/windows/.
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

# A COM port for the serial tests: COM9 is a pseudo-terminal held by a simulated rig, named by
# the simulator's link in a folder of this run: the prefix outlives the run, and the terminal's
# number goes to the next terminal made on this machine once the simulator ends.
rigsim="$PWD/build/release/bin/tavro-rigsim"
port_dir=$(mktemp -d)
port_out="$port_dir/out"
# The simulator runs until its standard input ends: a pipe held open by this script alone, so
# nothing of it outlives the run (a helper process would keep the caller's output open).
port_in="$port_dir/in"
mkfifo "$port_in"
"$rigsim" --kind icom --link "$port_dir/line" <"$port_in" >"$port_out" &
port_sim=$!
exec 9>"$port_in"
for _ in $(seq 100); do grep -q '^pty ' "$port_out" && break; sleep 0.1; done
ln -sfn "$port_dir/line" "$WINEPREFIX/dosdevices/com9"
export TAVRO_TEST_COM=COM9

status=0
echo "=== windows: unit tests under Wine"
ctest --preset windows -j 2 --output-on-failure --repeat until-pass:2 || status=1
exec 9>&-
kill "$port_sim" 2>/dev/null || true
wait "$port_sim" 2>/dev/null || true
rm -rf "$port_dir"

# Wine started from a terminal puts a program alone on a console standing for that terminal: the
# window must keep it. The console test's child role reports 2 for "kept and still on a console"
# (see tests/win32/console_release_test.cpp); `script` gives it a terminal.
echo "=== windows: a console standing for the terminal Wine was started from stays"
console_status=0
TAVRO_CONSOLE_TEST_ROLE=release script -qec "wine $build/tests/unit_win32.exe" /dev/null >/dev/null 2>&1 ||
  console_status=$?
if [ "$console_status" = 2 ]; then echo "ok    the terminal's console stays"; else
  echo "FAIL  the terminal's console stays (child status $console_status)"
  status=1
fi

echo "=== windows: end to end under Wine"
tests/windows/end_to_end.sh "$PWD/$build/bin" "$rigsim" || status=1

echo "=== windows: the window under Wine on a virtual display"
# The x11 driver draws real windows on Xvfb; the Japanese captions need the font replacements,
# which regedit takes from a UTF-16 file (reg add mangles names outside ASCII).
display_number=$((90 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k >/dev/null 2>&1 || true; kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done
fonts_reg="$WINEPREFIX/drive_c/tavro-fonts.reg"
{ printf '\xff\xfe'; sed 's/$/\r/' tests/windows/font_replacements.reg.txt | iconv -f UTF-8 -t UTF-16LE; } >"$fonts_reg"
wine regedit /S 'C:\tavro-fonts.reg' >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d x11 /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p 2>/dev/null || true
tests/windows/window_test.sh "$PWD/$build/bin" "$rigsim" "$PWD/$build" || status=1
# The next run starts headless again.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
exit $status
