#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (installing it when missing) and runs them.
#
#   scripts/fuzz.sh [SECONDS]                 each harness SECONDS (default 60) on one core from its
#                                             kept corpus, then every kept input once more
#   scripts/fuzz.sh --campaign HOURS [--jobs N] [--inputs M]
#                                             every harness in turn, in libFuzzer's fork mode on N
#                                             cores (default 4), until it has run M inputs (default
#                                             10 million) or its share of HOURS is spent; time a
#                                             harness leaves goes to those still short of M. What
#                                             adds coverage is merged, minimised, into fuzz/corpus/
#   scripts/fuzz.sh --replay                  every kept input once, nothing else
#
# Prints one line per harness: the inputs run, inputs a second (per core), coverage (edges),
# crashes and, of those, broken promises (oracle failures). What a run finds is kept in
# build/fuzz/findings/<harness>/; the exit status is 1 when any harness found something.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/fuzz.sh [SECONDS] | --campaign HOURS [--jobs N] [--inputs M] | --replay" >&2
  exit 2
}

mode=short
seconds=60
hours=
jobs=4
target=10000000
case "${1:-}" in
  --campaign)
    mode=campaign
    hours=${2:-}
    [[ "$hours" =~ ^[0-9]+([.][0-9]+)?$ ]] || usage
    shift 2
    while [ $# -gt 0 ]; do
      case "$1" in
        --jobs) jobs=${2:-}; [[ "$jobs" =~ ^[1-9][0-9]*$ ]] || usage ;;
        --inputs) target=${2:-}; [[ "$target" =~ ^[1-9][0-9]*$ ]] || usage ;;
        *) usage ;;
      esac
      shift 2
    done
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
  [ -n "$rate" ] || rate=$(sed -nE 's/.*exec\/s:? ([0-9]+).*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  runs=${runs:-0} rate=${rate:-0} cov=${cov:-0}
}

report() {  # name runs rate cov findings-dir log
  local crashes oracles=0 found words
  crashes=$(find "$5" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  # Fork mode keeps its children's words to itself: each finding is run once more to learn
  # whether it broke a promise, and its words go into the log.
  for found in "$5"/crash-*; do
    [ -f "$found" ] || continue
    words=$("$build/fuzz/$1" "$found" 2>&1 || true)
    printf '%s\n' "$words" >>"$6"
    if grep -aq '^ORACLE: ' <<<"$words"; then oracles=$((oracles + 1)); fi
  done
  printf '%-24s inputs %11s  exec/s %7s  cov %6s  crashes %s  oracle failures %s\n' \
    "$1" "$2" "$3" "$4" "$crashes" "$oracles"
  if [ "$crashes" -gt 0 ]; then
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
    # Fork mode: the children fuzz, the parent merges what they find into its first corpus; a
    # child's crash is kept as an artifact and the others go on.
    fuzz_for() {  # name seconds inputs-left
      local name=$1 work=$build/campaign/$1 log=$build/logs/$1.campaign.$pass.log
      mkdir -p "$work" "$build/findings/$name"
      set +e
      "$build/fuzz/$name" -fork="$jobs" -ignore_crashes=1 -max_total_time="$2" -runs="$3" \
        -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$build/findings/$name/" \
        "$work" "fuzz/corpus/$name" >"$log" 2>&1
      set -e
      cat "$log" >>"$build/logs/$name.campaign.log"
    }
    # Minimised: the named seeds stay; of the rest, kept or new, only what reaches an edge
    # nothing else reaches (hit counts aside, or the corpus grows tenfold for little).
    merge() {
      local name=$1 kept=fuzz/corpus/$1 merged=$build/merged/$1 old=$build/merged/$1.old
      [ -d "$build/campaign/$name" ] || return 0
      rm -rf "$merged" "$old"
      mkdir -p "$merged" "$old"
      find "$kept" -maxdepth 1 -type f -regextype egrep ! -regex '.*/[0-9a-f]{40}' -exec cp {} "$merged/" \;
      find "$kept" -maxdepth 1 -type f -regextype egrep -regex '.*/[0-9a-f]{40}' -exec mv {} "$old/" \;
      if "$build/fuzz/$name" -merge=1 -use_counters=0 -max_len="$(max_len "$name")" -timeout=10 -rss_limit_mb=2048 \
        "$merged" "$old" "$build/campaign/$name" >"$build/logs/$name.merge.log" 2>&1; then
        cp -n "$merged"/* "$kept/" 2>/dev/null || true
      else
        echo "$name: merge failed; the kept corpus is restored" >&2
        cp -n "$old"/* "$kept/" 2>/dev/null || true
        status=1
      fi
    }
    declare -A done_runs spent last_cov
    budget=$(awk -v h="$hours" 'BEGIN { print int(h * 3600) }')
    finish=$(( $(date +%s) + budget ))
    for name in "${harnesses[@]}"; do
      rm -rf "$build/campaign/$name" "$build/findings/$name" "$build/logs/$name.campaign".*
      mkdir -p "$build/findings/$name"
      : >"$build/logs/$name.campaign.log"
      done_runs[$name]=0 spent[$name]=0 last_cov[$name]=0
    done
    echo "campaign: ${#harnesses[@]} harnesses on $jobs cores for $budget s, up to $target inputs each"
    for pass in 1 2 3; do
      short=()
      for name in "${harnesses[@]}"; do [ "${done_runs[$name]}" -lt "$target" ] && short+=("$name"); done
      for i in "${!short[@]}"; do
        name=${short[$i]}
        left=$(( finish - $(date +%s) ))
        [ "$left" -ge 5 ] || break 2
        share=$(( left / (${#short[@]} - i) ))
        [ "$share" -ge 5 ] || share=5
        started=$(date +%s)
        fuzz_for "$name" "$share" "$(( target - done_runs[$name] ))"
        spent[$name]=$(( spent[$name] + $(date +%s) - started ))
        read_log "$build/logs/$name.campaign.$pass.log"
        done_runs[$name]=$(( done_runs[$name] + runs ))
        last_cov[$name]=$cov
      done
    done
    for name in "${harnesses[@]}"; do
      merge "$name"
      seconds=${spent[$name]}
      rate=$(( seconds > 0 ? done_runs[$name] / seconds / jobs : 0 ))
      report "$name" "${done_runs[$name]}" "$rate" "${last_cov[$name]}" "$build/findings/$name" \
        "$build/logs/$name.campaign.log"
    done
    echo "exec/s is per core; coverage counts the edges fork mode reports"
    ;;
esac
exit $status
