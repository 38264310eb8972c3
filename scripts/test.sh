#!/usr/bin/env bash
# Builds TAVRO in both configurations (release with debug info, and AddressSanitizer with
# UndefinedBehaviorSanitizer) and runs every test in each, then cross-builds the Windows programs
# and tests them under Wine (scripts/test-windows.sh). TAVRO_SKIP_WINDOWS=1 leaves Windows out.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

status=0
for preset in release asan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset: test"
  ctest --preset "$preset" -j "$jobs" || status=1
done
if [ "${TAVRO_SKIP_WINDOWS:-0}" != 1 ]; then
  scripts/test-windows.sh || status=1
fi
exit $status
