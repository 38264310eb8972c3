#!/usr/bin/env bash
# The Windows programs end to end under Wine, against simulated rigs on the Linux side:
#   an ICOM report reaches a YAESU3 follower exactly; HAMLOG (the stand-in, copied as
#   Hamlogw.exe) is told the frequency and a frequency typed into it reaches the follower; a hung
#   KMWpc does not stop the relay; a second tavro.exe on the same settings ends at once; Hamlib's
#   rigctl reads and sets the bridge over TCP; --list-ports lists the COM ports beside a running
#   copy; Hamlib's TS-2000 backend reads and sets it through the CAT port on a null-modem pair;
#   a follower whose rig goes away and comes back is told lost and back on standard error,
#   with --status showing it; and every command-line case of tests/station/command_line_cases.txt
#   that holds on Windows, as the Linux program's process test runs them.
# Usage: end_to_end.sh WINDOWS_BIN_DIR LINUX_RIGSIM. Needs WINEPREFIX with a running wineserver.
set -uo pipefail

bin=$1
rigsim=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-win-e2e-XXXXXX")
dosdevices="$WINEPREFIX/dosdevices"
failures=0
pids=()

cleanup() {
  for fd in 11 12 13 14 15 16; do eval "exec $fd>&-" 2>/dev/null || true; done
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

# A simulated rig whose pseudo-terminal becomes COM `n` for Wine, through a link of the
# simulator's own ($work/linkN), which a simulator started again on the same link renews: so a
# rig can go away and come back behind the same COM name, as a pulled adapter does. Wine
# pre-creates COM1 on /dev/ttyS0 and keeps that mapping while its server runs, whatever the link
# in dosdevices says: the Ports key names the device and the server is restarted once all rigs
# are up. `out` names the simulator's output file.
start_rig() {
  local fd=$1 n=$2 out=$3
  shift 3
  start "$fd" "$out" "$rigsim" --link "$work/link$n" "$@"
  wait_for "$out" '^pty ' || { echo "rig $n did not start"; exit 1; }
  wine reg add 'HKLM\Software\Wine\Ports' /v "COM$n" /d "$work/link$n" /f >/dev/null 2>&1
  ln -sfn "$work/link$n" "$dosdevices/com$n"
}

winpath() { winepath -w "$1" 2>/dev/null; }

# A window program: started from Explorer or a shortcut, no console opens beside it.
# grep reads the whole listing: with -q it would stop early, and under pipefail the listing's
# broken pipe would fail the check.
if x86_64-w64-mingw32-objdump -p "$bin/tavro.exe" 2>/dev/null | grep 'Subsystem.*(Windows GUI)' >/dev/null; then
  pass "tavro.exe is a window program"
else
  fail "tavro.exe is a window program"
fi

start_rig 11 1 "$work/rig1" --kind icom --freq 14074000 --mode USB
reader=${pids[-1]}
start_rig 12 2 "$work/rig2" --kind yaesu3 --freq 7000000 --mode LSB
follower=${pids[-1]}
# CAT port 1 on COM8, one end of a null-modem pair of two pseudo-terminals joined by socat; a
# TS-2000 client (Hamlib's backend) opens the other end on the Linux side, as a logger would open
# the second COM name of a com0com pair.
socat pty,raw,echo=0,link="$work/catA" pty,raw,echo=0,link="$work/catB" 2>"$work/socat.err" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/catA" ] && [ -e "$work/catB" ] && break; sleep 0.1; done
wine reg add 'HKLM\Software\Wine\Ports' /v COM8 /d "$work/catA" /f >/dev/null 2>&1
ln -sfn "$work/catA" "$dosdevices/com8"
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
printf '[Rig1]\r\nUse=1\r\nRead=1\r\nMaker=0\r\nCom=0\r\n[Rig2]\r\nUse=1\r\nRead=0\r\nMaker=3\r\nCom=1\r\n[Hamlog]\r\nUse=1\r\nRead=1\r\nFolder=%s\\\r\n[KMWpc]\r\nUse=1\r\n[CatPort1]\r\nUse=1\r\nCom=COM8\r\nSpeed=9600\r\n' \
  "$(winpath "$work/HAMLOG")" >"$work/tavro.ini"
settings=$(winpath "$work/tavro.ini")
wine "$bin/tavro.exe" --headless --status --settings "$settings" --rigctl "127.0.0.1:$rigctl_port" \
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
  # The CAT port answers as a TS-2000 through the pair; its set reaches the follower.
  got=$(timeout 30 rigctl -m 2014 -r "$work/catB" f 2>&1)
  if [ "$got" = "7050000" ]; then pass "a TS-2000 client reads the CAT port"; else fail "a TS-2000 client reads the CAT port ($got)"; fi
  timeout 30 rigctl -m 2014 -r "$work/catB" F 7060000 >/dev/null 2>&1
  if wait_for "$work/rig2" '^rx set-freq 7060000 '; then pass "a TS-2000 client sets through the CAT port"; else fail "a TS-2000 client sets through the CAT port"; fi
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

# The COM ports present, listed beside the running copy: no lock is taken, the settings stay.
cp "$work/tavro.ini" "$work/tavro.ini.before"
if timeout 60 wine "$bin/tavro.exe" --list-ports --settings "$settings" >"$work/ports" 2>"$work/ports.err" &&
  grep -qx 'COM1' "$work/ports" && grep -qx '    COM1=COM1  (in use as it stands)' "$work/ports" &&
  grep -qx 'COM2' "$work/ports" && grep -qx '    COM2=COM2  (in use as it stands)' "$work/ports" &&
  [ ! -s "$work/ports.err" ] && cmp -s "$work/tavro.ini" "$work/tavro.ini.before"; then
  pass "--list-ports lists COM1 and COM2 beside the running copy and leaves the settings alone"
else
  fail "--list-ports lists COM1 and COM2 beside the running copy and leaves the settings alone"
  cat "$work/ports" "$work/ports.err"
fi

if wait_for "$work/tavro.err" '^status: Rig1 COM1 open, heard [0-9]+ s ago; Rig2 COM2 open, [^;]+; Rig3 COM1 closed$'; then
  pass "--status reports every rig's link once a second on standard error"
else
  fail "--status reports every rig's link once a second on standard error"
fi

# The follower's rig goes away (its simulator ends and removes its pseudo-terminal, as a pulled
# adapter does) and comes back on the same link: told once each way, and the returning rig is
# brought up to date at once. The simulator is ended by a signal: Wine's server, started after it,
# holds its input open too.
kill "$follower"
exec 12>&-
if wait_for "$work/tavro.err" '^Rig2: COM2 lost [(][\]{2}[.][\]COM2: .+[)]$' &&
  wait_for "$work/tavro.err" '^status: .*; Rig2 COM2 lost; '; then
  pass "a follower whose rig goes away is told lost on standard error"
else
  fail "a follower whose rig goes away is told lost on standard error"
fi
start_rig 15 2 "$work/rig2-back" --kind yaesu3 --freq 7000000 --mode LSB
if wait_for "$work/tavro.err" '^Rig2: COM2 back$' && wait_for "$work/rig2-back" '^rx set-freq 14300000 '; then
  pass "a follower whose rig comes back is told back and sent the frequency"
else
  fail "a follower whose rig comes back is told back and sent the frequency"
fi
if [ "$(grep -c '^Rig2: COM2 lost' "$work/tavro.err")" = 1 ] && [ "$(grep -c '^Rig2: COM2 back' "$work/tavro.err")" = 1 ]; then
  pass "the loss and the return are told once each"
else
  fail "the loss and the return are told once each"
fi

# The read rig's port is watched rather than polled while it is quiet: its loss is still told, and
# the rig that comes back is read again, its report reaching the follower.
kill "$reader"
exec 11>&-
if wait_for "$work/tavro.err" '^Rig1: COM1 lost [(][\]{2}[.][\]COM1: .+[)]$'; then
  pass "a read rig whose rig goes away is told lost on standard error"
else
  fail "a read rig whose rig goes away is told lost on standard error"
fi
start_rig 16 1 "$work/rig1-back" --kind icom --freq 14074000 --mode USB
wait_for "$work/tavro.err" '^Rig1: COM1 back$' || fail "a read rig that comes back is told back"
echo "freq 14250000" >&16
if wait_for "$work/rig2-back" '^rx set-freq 14250000 '; then
  pass "a read rig that comes back is read again"
else
  fail "a read rig that comes back is read again"
fi

# The command line's cases, as the Linux program's process test runs them: SETTINGS is a file that
# another copy holds, so a case that would start the bridge ends at once and silently.
cases_dir="$work/cases"
mkdir -p "$cases_dir"
printf '; held by another copy\r\n' >"$cases_dir/held.ini"
held=$(winpath "$cases_dir/held.ini")
wine "$bin/tavro.exe" --headless --status --settings "$held" >"$work/holder" 2>"$work/holder.err" &
holder=$!
pids+=($holder)
wait_for "$work/holder.err" '^status: ' || fail "a copy holds the cases' settings file"
cp "$cases_dir/held.ini" "$work/held.before"

# Runs the case gathered in case_* (if any) and judges it.
run_case() {
  [ ${#case_args[@]} -gt 0 ] || return 0
  [ -z "$case_host" ] || [ "$case_host" = Windows ] || return 0
  local args=() arg wrong="" re got
  for arg in "${case_args[@]}"; do args+=("${arg//SETTINGS/$held}"); done
  timeout 60 wine "$bin/tavro.exe" "${args[@]}" </dev/null >"$work/case.out" 2>"$work/case.err"
  got=$?
  [ "$got" = "$case_status" ] || wrong+=" status $got, not $case_status;"
  # An empty list must leave its stream empty.
  [ ${#case_out[@]} -gt 0 ] || [ ! -s "$work/case.out" ] || wrong+=" standard output is not empty;"
  [ ${#case_err[@]} -gt 0 ] || [ ! -s "$work/case.err" ] || wrong+=" standard error is not empty;"
  for re in "${case_out[@]}"; do grep -Eq -e "$re" "$work/case.out" || wrong+=" no output line matches $re;"; done
  for re in "${case_not_out[@]}"; do ! grep -Eq -e "$re" "$work/case.out" || wrong+=" an output line matches $re;"; done
  for re in "${case_err[@]}"; do grep -Eq -e "$re" "$work/case.err" || wrong+=" no error line matches $re;"; done
  cmp -s "$cases_dir/held.ini" "$work/held.before" || wrong+=" the settings file changed;"
  [ "$(ls -A "$cases_dir")" = held.ini ] || wrong+=" the settings folder holds $(ls -A "$cases_dir" | tr '\n' ' ');"
  if [ -z "$wrong" ]; then
    pass "command line ${case_args[*]} ($case_runs)"
  else
    fail "command line ${case_args[*]} ($case_runs):$wrong"
    cat "$work/case.out" "$work/case.err"
  fi
}
case_args=()
while IFS= read -r line || [ -n "$line" ]; do
  line=${line%$'\r'}
  line=${line#"${line%%[! ]*}"}  # the indentation
  case "$line" in '' | '#'*) continue ;; esac
  key=${line%% *}
  value=${line#"$key"}
  value=${value# }
  case "$key" in
    case)
      run_case
      read -r -a case_args <<<"$value"
      case_host="" case_status="" case_runs="" case_out=() case_not_out=() case_err=()
      ;;
    host) case_host=$value ;;
    status) case_status=$value ;;
    runs) case_runs=$value ;;
    out) case_out+=("$value") ;;
    not-out) case_not_out+=("$value") ;;
    err) case_err+=("$value") ;;
    *) fail "command_line_cases.txt: unknown field $key" ;;
  esac
done <"$(dirname "$0")/../station/command_line_cases.txt"
run_case
kill -INT "$holder" 2>/dev/null

kill -INT "$bridge" 2>/dev/null
if [ $failures -ne 0 ]; then
  for f in tavro tavro.err hamlog hamlog.err rig1 rig2 rig2-back rig1-back; do
    echo "--- $f"
    tail -20 "$work/$f"
  done
fi
echo "windows end to end: $failures failed"
[ $failures -eq 0 ]
