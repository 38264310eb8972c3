#!/usr/bin/env bash
# Runs every test suite N times on the builds scripts/test.sh left (build/release, build/asan,
# build/windows and its Wine prefix), each round beside a CPU load of one busy process per
# processor this script may use (nproc: under `taskset -c 0,1` that is two), so a test that
# depends on timing or on a quiet machine shows itself. One line per round: its number, each
# suite's result and the seconds it took; at the end every failed test with how many rounds it
# failed in. Each suite's output is kept in build/logs/soak/. Exits non-zero when any round failed.
#   scripts/soak.sh N
set -uo pipefail
# Job control: each suite and each busy process runs in a process group of its own, so an
# interrupted soak ends a suite together with everything it started, at once.
set -m
cd "$(dirname "$0")/.."

rounds=${1:-}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/soak.sh N (rounds, at least 1)" >&2
  exit 2
fi
for built in build/release/bin/tavro-rigsim build/asan/bin/tavro build/windows/bin/tavro.exe \
  build/windows/bin/tavro-window-test.exe build/windows/wineprefix/system.reg; do
  [ -e "$built" ] || { echo "$built is missing: run scripts/test.sh first" >&2; exit 2; }
done

export QT_QPA_PLATFORM=offscreen
logs=build/logs/soak
rm -rf "$logs"
mkdir -p "$logs"

load=()
suite_group=""
stop_load() {
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load[@]}"; do wait "$pid" 2>/dev/null || true; done
  load=()
}
cleanup() {
  [ -z "$suite_group" ] || kill -TERM -- "-$suite_group" 2>/dev/null || true
  stop_load
  declare -F stop_suite_helpers >/dev/null && stop_suite_helpers
  [ -z "${WINEPREFIX:-}" ] || wineserver -k >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

. scripts/wine-prefix.sh
. scripts/suites.sh
# wine-prefix.sh set its own exit trap; this one ends its server as well.
trap cleanup EXIT

# The tests that failed in a suite's log, one name a line: CTest's list of failed tests, the
# end-to-end and console checks' FAIL lines, GoogleTest's FAILED lines of the window test (whose
# lines, written under Wine, end in CR LF).
failed_tests() {
  local suite=$1 log=$2
  tr -d '\r' <"$log" | case $suite in
    release | asan | wine)
      sed -n '/^The following tests FAILED:/,/^Errors while running CTest/ s/^[[:space:]]*[0-9]\{1,\} - \(.*\) (\([^()]*\))$/\1 (\2)/p' ;;
    # What a check adds in brackets (a status, the value read) varies from round to round.
    console | end-to-end) sed -n 's/^FAIL  //p' | sed 's/ ([^()]*)$//' ;;
    window) sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_.\/]\{1,\}\)\( (.*)\)\{0,1\}$/\1/p' ;;
  esac | sort -u
}

suites=(release asan "${windows_suites[@]}")
declare -A failures=()
failed_rounds=0
for _ in $(seq "$(nproc)"); do
  ( while :; do :; done ) &
  load+=($!)
done
echo "=== soak: $rounds rounds of ${suites[*]} beside ${#load[@]} busy processes"
for round in $(seq "$rounds"); do
  started=$SECONDS
  line="round $round"
  round_failed=0
  for suite in "${suites[@]}"; do
    log="$logs/round$round-$suite.log"
    # In the background and waited for, so a signal to the soak is taken at once. No suite
    # reads the terminal, which a background group may not.
    run_suite "$suite" </dev/null >"$log" 2>&1 &
    suite_group=$!
    wait "$suite_group"
    status=$?
    suite_group=""
    if [ $status -eq 0 ]; then
      line+="  $suite pass"
    else
      line+="  $suite FAIL"
      round_failed=1
      names=$(failed_tests "$suite" "$log")
      [ -n "$names" ] || names="(the suite failed without naming a test: see $log)"
      while IFS= read -r name; do
        key="$suite: $name"
        failures[$key]=$((${failures[$key]:-0} + 1))
      done <<<"$names"
    fi
  done
  failed_rounds=$((failed_rounds + round_failed))
  echo "$line  $((SECONDS - started)) s"
done
stop_load

if [ $failed_rounds -eq 0 ]; then
  echo "=== soak: all $rounds rounds passed"
  exit 0
fi
echo "=== soak: $failed_rounds of $rounds rounds failed; failures by test (rounds failed in):"
for key in "${!failures[@]}"; do printf '%4d  %s\n' "${failures[$key]}" "$key"; done | sort -k1,1nr -k2
exit 1
