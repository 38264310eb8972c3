#!/usr/bin/env bash
# Builds TAVRO in both configurations (release with debug info, and AddressSanitizer with
# UndefinedBehaviorSanitizer) and runs every test in each; then packs and checks the Debian
# package, runs every fuzz harness briefly, and cross-builds the Windows programs and tests them
# under Wine (scripts/test-windows.sh). TAVRO_SKIP_WINDOWS=1 leaves Windows out. A test that
# fails once fails the run: nothing is run again to pass. scripts/suites.sh says how each suite
# runs; scripts/soak.sh runs them many times on the builds this leaves.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
. scripts/suites.sh

# Every step runs even when one before it failed. A long run's log is often read from its end, so
# each step's output is also kept in build/logs/, and the end repeats the tail of every step that
# failed.
logs=build/logs
mkdir -p "$logs"
failed=()
step() {
  local name=$1; shift
  echo "=== $name"
  # Not a pipe into tee: a process a step leaves behind would hold the pipe open, and the run
  # would wait for it.
  if ! "$@" > >(tee "$logs/$name.log") 2>&1; then
    failed+=("$name")
  fi
}
build_and_test() {
  # Chained: a step runs where errexit is off.
  cmake --preset "$1" &&
    cmake --build --preset "$1" -j "$jobs" &&
    run_suite "$1"
}

step release build_and_test release
step asan build_and_test asan
# The Debian package of the release build, checked by lintian.
step package scripts/package.sh
# The fuzz harnesses keep building and fuzz a few seconds each; every input a campaign kept is run
# once more.
step fuzz scripts/fuzz.sh 3
if [ "${TAVRO_SKIP_WINDOWS:-0}" != 1 ]; then
  step windows scripts/test-windows.sh
fi

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "=== end of the failed step $name"
    grep -vE '^ *(Start [0-9]+:|[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed)' "$logs/$name.log" | tail -60
  done
  echo "=== FAILED: ${failed[*]}"
  exit 1
fi
echo "=== all steps passed"
