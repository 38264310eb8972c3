#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (installing it when missing) and runs each
# for SECONDS (default 60) on one core, starting from its seed corpus in fuzz/corpus/. Prints one
# line per harness: its name, the inputs run and the crashes found (an oracle failure counts as a
# crash). What a run finds is kept in build/fuzz/findings/<harness>/; the exit status is 1 when
# any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

scripts/deps.sh fuzz

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVRO_BUILD_FUZZ=ON -DTAVRO_BUILD_GUI=OFF -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tavro-fuzzers -j "$(nproc)"

# The settings harnesses write and sync a few files per input; in memory that costs nothing and
# cannot stall on a busy disk long enough to count as a hang.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  harness=$build/fuzz/$name
  if [ ! -x "$harness" ]; then
    echo "$name: no harness built for this corpus" >&2
    status=1
    continue
  fi
  # New inputs go to a working corpus, so the seeds in the repository stay as they are.
  work=$build/corpus/$name
  findings=$build/findings/$name
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  log=$build/logs/$name.log
  mkdir -p "$(dirname "$log")"
  set +e
  "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  # A run cut short by a finding prints no final statistics; its last progress line counts.
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  crashes=$(find "$findings" -type f | wc -l)
  printf '%-22s inputs %10s  crashes %s\n' "$name" "${runs:-0}" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    status=1
    grep -m3 -E 'ORACLE|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$log" | sed "s/^/  $name: /" >&2 || true
  fi
done
exit $status
