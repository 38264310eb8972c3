#!/usr/bin/env bash
# The Windows programs end to end under Wine, against simulated rigs on the Linux side:
#   an ICOM report reaches a YAESU3 follower exactly; HAMLOG (the stand-in, copied as
#   Hamlogw.exe) is told the frequency and a frequency typed into it reaches the follower; a hung
#   KMWpc does not stop the relay; a second tavro.exe on the same settings ends at once; Hamlib's
#   rigctl reads and sets the bridge over TCP.
# Usage: end_to_end.sh WINDOWS_BIN_DIR LINUX_RIGSIM. Needs WINEPREFIX with a running wineserver.
set -uo pipefail

bin=$1
rigsim=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-win-e2e-XXXXXX")
dosdevices="$WINEPREFIX/dosdevices"
failures=0
pids=()

cleanup() {
  for fd in 11 12 13 14; do eval "exec $fd>&-" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok    $1"; }
fail() {
  echo "FAIL  $1"
  failures=$((failures + 1))
}

# Waits up to 30 s for a line matching the extended regular expression in a file.
wait_for() {
  local file=$1 pattern=$2
  for _ in $(seq 300); do
    grep -Eq -- "$pattern" "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s for a line matching `then` after a line matching `first` in a file.
wait_for_after() {
  local file=$1 first=$2 then=$3
  for _ in $(seq 300); do
    awk -v first="$first" -v then="$then" '$0 ~ first { seen = 1; next } seen && $0 ~ then { found = 1; exit }
      END { exit !found }' "$file" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Starts a program whose standard input is file descriptor `fd` (written with `>&fd`) and whose
# output goes to `out`.
start() {
  local fd=$1 out=$2
  shift 2
  mkfifo "$out.in"
  "$@" <"$out.in" >"$out" 2>"$out.err" &
  pids+=($!)
  eval "exec $fd>\"$out.in\""
}

# A simulated rig whose pseudo-terminal becomes COM `n` for Wine. Wine pre-creates COM1 on
# /dev/ttyS0 and keeps that mapping while its server runs, whatever the link in dosdevices says:
# the Ports key names the device and the server is restarted once all rigs are up.
start_rig() {
  local fd=$1 n=$2
  shift 2
  start "$fd" "$work/rig$n" "$rigsim" "$@"
  wait_for "$work/rig$n" '^pty ' || { echo "rig $n did not start"; exit 1; }
  local pty
  pty=$(sed -n 's/^pty //p' "$work/rig$n" | head -1)
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$pty" /f >/dev/null 2>&1
  ln -sfn "$pty" "$dosdevices/com$n"
}

winpath() { winepath -w "$1" 2>/dev/null; }

start_rig 11 1 --kind icom --freq 14074000 --mode USB
start_rig 12 2 --kind yaesu3 --freq 7000000 --mode LSB
wineserver -k >/dev/null 2>&1
timeout 60 wineserver -w >/dev/null 2>&1
wineserver -p >/dev/null 2>&1
timeout 60 wine cmd /c exit 0 >/dev/null 2>&1

mkdir -p "$work/HAMLOG"
cp "$bin/tavro-hamlog.exe" "$work/HAMLOG/Hamlogw.exe"
# --verbose: the stand-in also says when it is asked for its frequency.
start 13 "$work/hamlog" wine "$work/HAMLOG/Hamlogw.exe" --freq 14.074 --mode USB --verbose
wait_for "$work/hamlog" '^window TThwin$' || fail "the HAMLOG stand-in offers its window"

rigctl_port=$((20000 + RANDOM % 20000))
printf '[Rig1]\r\nUse=1\r\nRead=1\r\nMaker=0\r\nCom=0\r\n[Rig2]\r\nUse=1\r\nRead=0\r\nMaker=3\r\nCom=1\r\n[Hamlog]\r\nUse=1\r\nRead=1\r\nFolder=%s\\\r\n[KMWpc]\r\nUse=1\r\n' \
  "$(winpath "$work/HAMLOG")" >"$work/tavro.ini"
settings=$(winpath "$work/tavro.ini")
wine "$bin/tavro.exe" --headless --settings "$settings" --rigctl "127.0.0.1:$rigctl_port" \
  >"$work/tavro" 2>"$work/tavro.err" &
bridge=$!
pids+=($bridge)

# Once the bridge runs (its first line: HAMLOG read), every turn of the reader's dial is relayed.
wait_for "$work/tavro" '^[0-9]{4}-' || fail "the bridge starts"
echo "freq 14100000" >&11
if wait_for "$work/rig2" '^rx set-freq 14100000 ' && wait_for "$work/tavro" ' Rig1 [^ ]+ 14[.]100000$'; then
  pass "an ICOM report reaches the YAESU3 follower exactly"
else
  fail "an ICOM report reaches the YAESU3 follower exactly"
fi

if wait_for "$work/hamlog" '^set-freq 14[.]100000$'; then
  pass "HAMLOG is told the new frequency"
else
  fail "HAMLOG is told the new frequency"
fi
# The bridge takes its next read of HAMLOG for the echo of its own write; the operator types into
# the log only once that read has asked.
wait_for_after "$work/hamlog" '^set-freq 14[.]100000$' '^ask-freq$' || fail "the bridge reads HAMLOG after telling it"
echo "freq 14.2" >&13
if wait_for "$work/rig2" '^rx set-freq 14200000 '; then
  pass "a frequency typed into HAMLOG reaches the follower"
else
  fail "a frequency typed into HAMLOG reaches the follower"
fi

if timeout 60 wine "$bin/tavro.exe" --headless --settings "$settings" >"$work/second" 2>&1; then
  if kill -0 "$bridge" 2>/dev/null && [ ! -s "$work/second" ]; then
    pass "a second tavro.exe on the same settings ends at once and silently"
  else
    fail "a second tavro.exe on the same settings ends at once and silently"
  fi
else
  fail "a second tavro.exe on the same settings ends at once and silently (status $?)"
fi

if command -v rigctl >/dev/null; then
  got=$(timeout 20 rigctl -m 2 -r "127.0.0.1:$rigctl_port" f 2>&1)
  if [ "$got" = "14200000" ]; then pass "rigctl -m 2 reads the frequency"; else fail "rigctl -m 2 reads the frequency ($got)"; fi
  timeout 20 rigctl -m 2 -r "127.0.0.1:$rigctl_port" F 7050000 >/dev/null 2>&1
  if wait_for "$work/rig2" '^rx set-freq 7050000 '; then pass "rigctl -m 2 sets the frequency"; else fail "rigctl -m 2 sets the frequency"; fi
else
  fail "rigctl (libhamlib-utils) is not installed"
fi

# KMWpc hangs: it has a window but never answers. The relay goes on, each message bounded.
start 14 "$work/kmwpc" wine "$bin/tavro-kmwpc.exe" --hang
wait_for "$work/kmwpc" '^window KMWpcOperateClass$' || fail "the KMWpc stand-in offers its window"
echo "freq 14300000" >&11
if wait_for "$work/rig2" '^rx set-freq 14300000 '; then
  pass "a hung KMWpc does not stop the relay"
else
  fail "a hung KMWpc does not stop the relay"
fi

kill -INT "$bridge" 2>/dev/null
if [ $failures -ne 0 ]; then
  for f in tavro tavro.err hamlog hamlog.err rig1 rig2; do
    echo "--- $f"
    tail -20 "$work/$f"
  done
fi
echo "windows end to end: $failures failed"
[ $failures -eq 0 ]
