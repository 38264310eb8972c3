#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (installing it when missing) and runs them.
#
#   scripts/fuzz.sh [SECONDS]                 each harness SECONDS (default 60) on one core from its
#                                             kept corpus, then every kept input once more
#   scripts/fuzz.sh --campaign HOURS [--jobs N]
#                                             every harness in turn, in libFuzzer's fork mode on N
#                                             cores (default 4), for its share of HOURS; what adds
#                                             coverage is merged, minimised, into fuzz/corpus/
#   scripts/fuzz.sh --replay                  every kept input once, nothing else
#
# Prints one line per harness: the inputs run, inputs a second (per core), coverage (edges),
# crashes and, of those, broken promises (oracle failures). What a run finds is kept in
# build/fuzz/findings/<harness>/; the exit status is 1 when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] | --campaign HOURS [--jobs N] | --replay" >&2
  exit 2
}

mode=short
seconds=60
hours=
jobs=4
case "${1:-}" in
  --campaign)
    mode=campaign
    hours=${2:-}
    [[ "$hours" =~ ^[0-9]+([.][0-9]+)?$ ]] || usage
    shift 2
    if [ "${1:-}" = --jobs ]; then
      jobs=${2:-}
      [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage
      shift 2
    fi
    [ $# -eq 0 ] || usage
    ;;
  --replay)
    mode=replay
    [ $# -eq 1 ] || usage
    ;;
  "") ;;
  *)
    seconds=$1
    { [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 1 ] && [ $# -eq 1 ]; } || usage
    ;;
esac

scripts/deps.sh fuzz

build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTAVRO_BUILD_FUZZ=ON -DTAVRO_BUILD_GUI=OFF -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target tavro-fuzzers -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))"

# Fork mode and the drop harness keep their scratch files in memory where there is some.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The longest input worth a harness's time: enough for every bound its code keeps (the YAESU3
# answer's 252 digits, a rig-control line's 1024 bytes, a settings file of a few sections).
max_len() {
  case "$1" in
    fuzz_rig_*) echo 320 ;;
    fuzz_rigctl) echo 2048 ;;
    fuzz_rigctl_server | fuzz_send_encoders | fuzz_command_line | fuzz_copydata_win32) echo 512 ;;
    fuzz_drop | fuzz_bus_frames | fuzz_bus_exchange | fuzz_hamlog_answers) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

# Inputs, inputs a second and coverage from a libFuzzer log: its final statistics, else its last
# progress line ("#N ... cov: C ... exec/s: E", in fork mode "#N: cov: C ... exec/s: E").
read_log() {
  local log=$1 last
  last=$(grep -aE '^#[0-9]+:?[[:space:]]' "$log" | tail -1 || true)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  [ -n "$runs" ] || runs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  [ -n "$rate" ] || rate=$(sed -nE 's/.*exec\/s: ([0-9]+).*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  runs=${runs:-0} rate=${rate:-0} cov=${cov:-0}
}

report() {  # name runs rate cov findings-dir log
  local crashes oracles
  crashes=$(find "$5" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  oracles=$(grep -ac '^ORACLE: ' "$6" || true)
  printf '%-24s inputs %11s  exec/s %7s  cov %6s  crashes %s  oracle failures %s\n' \
    "$1" "$2" "$3" "$4" "$crashes" "${oracles:-0}"
  if [ "$crashes" -gt 0 ] || [ "${oracles:-0}" -gt 0 ]; then
    status=1
    grep -a -m3 -E 'ORACLE|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$6" | sed "s/^/  $1: /" >&2 || true
  fi
}

harnesses=()
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  if [ ! -x "$build/fuzz/$name" ]; then
    echo "$name: no harness built for this corpus" >&2
    exit 1
  fi
  harnesses+=("$name")
done
for harness in "$build"/fuzz/fuzz_*; do
  [ -d "fuzz/corpus/$(basename "$harness")" ] || { echo "$(basename "$harness"): no corpus in fuzz/corpus/" >&2; exit 1; }
done

status=0
mkdir -p "$build/logs"

# Every kept input once, at full length: what a campaign kept has to keep passing.
replay() {
  local name=$1 log=$build/logs/$1.replay.log findings=$build/findings/$1
  mkdir -p "$findings"
  set +e
  "$build/fuzz/$name" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" \
    "fuzz/corpus/$name" >"$log" 2>&1
  local rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    status=1
    echo "$name: a kept input fails (see $log)" >&2
    grep -a -m3 -E 'ORACLE|ERROR: |runtime error' "$log" | sed "s/^/  $name: /" >&2 || true
  fi
}

case "$mode" in
  short)
    for name in "${harnesses[@]}"; do
      # New inputs go to a working corpus, so the kept corpus stays as it is.
      work=$build/corpus/$name findings=$build/findings/$name log=$build/logs/$name.log
      rm -rf "$findings"
      mkdir -p "$work" "$findings"
      set +e
      "$build/fuzz/$name" -max_total_time="$seconds" -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name" >"$log" 2>&1
      set -e
      read_log "$log"
      report "$name" "$runs" "$rate" "$cov" "$findings" "$log"
    done
    start=$(date +%s)
    for name in "${harnesses[@]}"; do replay "$name"; done
    echo "replayed every kept input of ${#harnesses[@]} harnesses in $(( $(date +%s) - start )) s"
    ;;
  replay)
    for name in "${harnesses[@]}"; do replay "$name"; done
    ;;
  campaign)
    share=$(awk -v h="$hours" -v n="${#harnesses[@]}" 'BEGIN { s = int(h * 3600 / n); print (s < 1 ? 1 : s) }')
    echo "campaign: ${#harnesses[@]} harnesses, $share s each on $jobs cores"
    for name in "${harnesses[@]}"; do
      work=$build/campaign/$name findings=$build/findings/$name log=$build/logs/$name.campaign.log
      rm -rf "$work" "$findings"
      mkdir -p "$work" "$findings"
      set +e
      # Fork mode: the children fuzz, the parent merges what they find into `work`; a child's crash
      # is kept as an artifact and the others go on.
      "$build/fuzz/$name" -fork="$jobs" -ignore_crashes=1 -max_total_time="$share" -max_len="$(max_len "$name")" \
        -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name" >"$log" 2>&1
      set -e
      read_log "$log"
      # Per core, so it compares with the short run's figure.
      rate=$(( rate / jobs ))
      # Minimised: the named seeds stay; of the rest, kept or new, only what adds coverage.
      kept=fuzz/corpus/$name merged=$build/merged/$name old=$build/merged/$name.old
      rm -rf "$merged" "$old"
      mkdir -p "$merged" "$old"
      find "$kept" -maxdepth 1 -type f -regextype egrep ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
      find "$kept" -maxdepth 1 -type f -regextype egrep -regex '.*/[0-9a-f]{40}' -exec mv {} "$old/" \;
      "$build/fuzz/$name" -merge=1 -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
        "$merged" "$old" "$work" >"$build/logs/$name.merge.log" 2>&1 ||
        { echo "$name: merge failed; the kept corpus is restored" >&2; mv "$old"/* "$kept/" 2>/dev/null || true; status=1; }
      cp -n "$merged"/* "$kept/" 2>/dev/null || true
      report "$name" "$runs" "$rate" "$cov" "$findings" "$log"
    done
    ;;
esac
exit $status
