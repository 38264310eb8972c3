#!/usr/bin/env bash
# The Linux window as a screen reader meets it: the program runs on a virtual display (Xvfb) with
# the accessibility bus, and what AT-SPI exports is read from outside, as Orca reads it. Cases:
# a port that cannot be opened (the box: its text, and nothing but OK holding the focus), then the
# rig page itself (every list named by the page with its item as the value, every control named
# after its rig or HAMLOG and none alike, the port lines reachable by Tab with their state).
# Last, a rig whose simulated radio goes away: the alert a reader speaks, and the warning line.
# Usage: rig_page_test.sh TAVRO_EXECUTABLE (tavro-rigsim beside it). Skips (77) where Xvfb, the bus or python3-dbus is missing.
set -uo pipefail
tavro=$1
here=$(cd "$(dirname "$0")" && pwd)
for need in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$need" >/dev/null 2>&1 || { echo "skipped: $need is missing"; exit 77; }
done
/usr/bin/python3 -c 'import dbus' 2>/dev/null || { echo "skipped: python3-dbus is missing"; exit 77; }

if [ "${1:-}" != --inside ] && [ -z "${TAVRO_ATSPI_INSIDE:-}" ]; then
  TAVRO_ATSPI_INSIDE=1 exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-atspi-XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1
unset QT_QPA_PLATFORMTHEME

failures=0
check() {  # check DESCRIPTION PYTHON_EXPRESSION_OVER_rows
  if /usr/bin/python3 - "$work/dump" "$2" <<'PY'
import sys
rows = [line.rstrip("\n").split("|") for line in open(sys.argv[1], encoding="utf-8") if line.count("|") == 4]
rows = [dict(depth=int(r[0]), role=int(r[1]), name=r[2], description=r[3],
             states={int(s) for s in r[4].split(",") if s}) for r in rows]
ok = eval(sys.argv[2], {"rows": rows, "FOCUSABLE": 11, "FOCUSED": 12, "SHOWING": 25, "COMBO": 11, "LABEL": 29})
sys.exit(0 if ok else 1)
PY
  then echo "ok    $1"; else echo "FAIL  $1"; failures=$((failures + 1)); fi
}
run() {  # run SETTINGS NEEDLE SHOT [PRESS]: starts the window, dumps what AT-SPI shows once NEEDLE appears
  "$tavro" --settings "$1" >"$work/out" 2>&1 &
  local pid=$!
  pids+=($pid)
  /usr/bin/python3 "$here/atspi_dump.py" TAVRO "$2" 30 ${4:+"$4"} >"$work/dump" 2>"$work/dump.err" || cat "$work/dump.err"
  if [ -n "${TAVRO_ATSPI_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$TAVRO_ATSPI_SHOT-$3.png"; fi
  # A box still open holds off the end that SIGTERM asks for; the window is done with either way.
  kill "$pid" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# A port that cannot be opened: the box says so in the window's words, without trailing blanks,
# and only its OK button holds the focus.
cat >"$work/broken.ini" <<INI
[Window]
Language=ja
[Rig1]
Use=1
Com=2
[Ports]
COM3=$work/no-such-device
INI
text="COM3 ｵｰﾌﾟﾝｴﾗｰ $work/no-such-device: No such file or directory"
run "$work/broken.ini" "$text" box
check "the open-error box reads its text whole, without trailing blanks" \
  "any(r['name'] == '$text' for r in rows)"
check "nothing but OK reports the focus in the box" \
  "[r['name'] for r in rows if FOCUSED in r['states'] and SHOWING in r['states'] and r['depth'] >= 2] == ['OK']"

printf '[Window]\nLanguage=ja\n' >"$work/fresh.ini"
# The rig page with nothing in use, its tab chosen as a reader's user would.
run "$work/fresh.ini" "Rig 3 ﾎﾟｰﾄ" page "リグ制御"
check "each list is exported by the page's name, not by its item" \
  "sorted(r['name'] for r in rows if r['role'] == COMBO and SHOWING in r['states'] or r['role'] == COMBO and r['name'].startswith('Rig'))[:9] == sorted('Rig %d %s' % (n, w) for n in (1, 2, 3) for w in ('ﾘｸﾞの種別を指定', '通信ﾎﾟｰﾄ番号を指定', '通信速度を指定'))"
check "no list is called by its item" \
  "not any(r['role'] == COMBO and r['name'] in ('ICOM', 'COM1', '19200bps') for r in rows)"
check "every rig-page control says its rig or HAMLOG, and none is called alike" \
  "(lambda names: len(names) > 40 and len(names) == len(set(names)) and all(n.startswith(('Rig 1 ', 'Rig 2 ', 'Rig 3 ', 'HAMLOG ')) for n in names))([r['name'] for r in rows if FOCUSABLE in r['states'] and SHOWING in r['states'] and r['role'] in (7, 11, 61)])"
check "the port lines are Tab stops that carry their state" \
  "all(any(r['name'] == 'Rig %d ﾎﾟｰﾄ' % n and FOCUSABLE in r['states'] and r['description'] == 'ｸﾛｰｽﾞ' for r in rows) for n in (1, 2, 3))"

# The same page in English: a reader hears the English table's names and states.
printf '[Window]\nLanguage=en\n' >"$work/fresh-en.ini"
run "$work/fresh-en.ini" "Rig 3 port" page-en "Rig control"
check "in English each list is exported by the page's English name" \
  "sorted(r['name'] for r in rows if r['role'] == COMBO and SHOWING in r['states'] or r['role'] == COMBO and r['name'].startswith('Rig'))[:9] == sorted('Rig %d %s' % (n, w) for n in (1, 2, 3) for w in (\"The rig's kind\", 'The COM port', 'The line speed'))"
check "in English the port lines carry their state" \
  "all(any(r['name'] == 'Rig %d port' % n and FOCUSABLE in r['states'] and r['description'] == 'closed' for r in rows) for n in (1, 2, 3))"

# A rig in use whose radio goes away: the loss is raised as an alert with its reason, and the
# port line says it.
rigsim="$(dirname "$tavro")/tavro-rigsim"
if [ -x "$rigsim" ]; then
  mkfifo "$work/sim-in"
  "$rigsim" --kind icom --link "$work/rig" <"$work/sim-in" >"$work/sim-out" 2>&1 &
  sim=$!
  pids+=($sim)
  exec 8>"$work/sim-in"
  for _ in $(seq 100); do [ -L "$work/rig" ] && break; sleep 0.1; done
  cat >"$work/lost.ini" <<INI
[Window]
Language=ja
[Rig1]
Use=1
Read=1
Com=0
[Ports]
COM1=$work/rig
INI
  # Only this shell holds the radio's input open, so closing it switches the radio off.
  "$tavro" --settings "$work/lost.ini" >"$work/out" 2>&1 8>&- &
  app=$!
  pids+=($app)
  /usr/bin/python3 "$here/atspi_dump.py" TAVRO "Rig 1 ﾎﾟｰﾄ" 30 >"$work/dump" 2>"$work/dump.err" 8>&- ||
    cat "$work/dump.err"
  exec 8>&-  # the radio is switched off
  for _ in $(seq 100); do kill -0 "$sim" 2>/dev/null || break; sleep 0.1; done
  # The reason is the system's own words; the alert is looked for by its start.
  for _ in $(seq 100); do
    /usr/bin/python3 "$here/atspi_dump.py" TAVRO "Rig 1 ﾎﾟｰﾄ" 5 >"$work/dump" 2>/dev/null
    grep -q '^[0-9]*|2|Rig 1 COM1 切断' "$work/dump" && break
    sleep 0.2
  done
  if [ -n "${TAVRO_ATSPI_SHOT:-}" ] && command -v import >/dev/null; then import -window root "$TAVRO_ATSPI_SHOT-lost.png"; fi
  check "a lost rig is raised as an alert with its reason" \
    "any(r['role'] == 2 and r['name'].startswith('Rig 1 COM1 切断: ') for r in rows)"
  check "the port line says the loss with its reason" \
    "any(r['name'] == 'Rig 1 ﾎﾟｰﾄ' and r['description'].startswith('切断: ') for r in rows)"
  kill "$app" 2>/dev/null
fi

[ "$failures" = 0 ]
