#!/usr/bin/env bash
# Builds TAVRO in both configurations (release with debug info, and AddressSanitizer with
# UndefinedBehaviorSanitizer) and runs every test in each; then packs and checks the Debian
# package, runs every fuzz harness briefly, and cross-builds the Windows programs and tests them
# under Wine (scripts/test-windows.sh). TAVRO_SKIP_WINDOWS=1 leaves Windows out.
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

# The Debian package of the release build, checked by lintian.
echo "=== package"
scripts/package.sh || status=1

# The fuzz harnesses keep building, and their seed corpora keep passing, a few seconds each.
echo "=== fuzz"
scripts/fuzz.sh 3 || status=1
if [ "${TAVRO_SKIP_WINDOWS:-0}" != 1 ]; then
  scripts/test-windows.sh || status=1
fi
exit $status
