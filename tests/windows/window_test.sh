#!/usr/bin/env bash
# The window of tavro.exe under Wine with a display: tavro-window-test.exe walks both pages and
# operates them against a simulated ICOM reader (COM5) and YAESU3 follower (COM6), then the
# screenshots of both pages in both languages are kept for a person to look at.
# Usage: window_test.sh WINDOWS_BIN_DIR LINUX_RIGSIM SCREENSHOT_DIR. Needs WINEPREFIX with the x11
# driver chosen, DISPLAY, and a running wineserver.
set -uo pipefail

bin=$1
rigsim=$2
shots=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-win-window-XXXXXX")
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A simulated rig whose pseudo-terminal becomes COM `n` through its link in this run's folder
# (see end_to_end.sh for why the Ports key, and why the link and not the terminal).
start_rig() {
  local n=$1
  shift
  local link="$work/rig$n.line"
  mkfifo "$work/rig$n.in"
  "$rigsim" --link "$link" "$@" <"$work/rig$n.in" >"$work/rig$n" 2>&1 &
  pids+=($!)
  eval "exec {fd}>\"$work/rig$n.in\""
  for _ in $(seq 100); do grep -q '^pty ' "$work/rig$n" && break; sleep 0.1; done
  grep -q '^pty ' "$work/rig$n" || { echo "rig $n did not start"; exit 1; }
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$link" /f >/dev/null 2>&1
  ln -sfn "$link" "$WINEPREFIX/dosdevices/com$n"
}

start_rig 5 --kind icom --freq 14074000 --mode USB
start_rig 6 --kind yaesu3 --freq 7000000 --mode LSB
wineserver -k >/dev/null 2>&1
timeout 60 wineserver -w >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
timeout 60 wine cmd /c exit 0 >/dev/null 2>&1

export TAVRO_EXE TAVRO_WORK TAVRO_FOLLOWER TAVRO_READER
TAVRO_EXE=$(winepath -w "$bin/tavro.exe" 2>/dev/null)
TAVRO_WORK=$(winepath -w "$work" 2>/dev/null)
TAVRO_FOLLOWER=$(winepath -w "$work/rig6" 2>/dev/null)
TAVRO_READER=$(winepath -w "$work/rig5" 2>/dev/null)
status=0
timeout 300 wine "$bin/tavro-window-test.exe" || status=1

mkdir -p "$shots"
for page in panel-ja rig-ja panel-en rig-en; do
  if [ -f "$work/$page.bmp" ]; then
    convert "$work/$page.bmp" "$shots/window-$page.png" 2>/dev/null || cp "$work/$page.bmp" "$shots/window-$page.bmp"
  fi
done
if [ $status -ne 0 ]; then
  for n in 5 6; do echo "--- rig $n"; tail -20 "$work/rig$n"; done
fi
exit $status
