#!/usr/bin/env bash
# Builds TAVRO in both configurations (release with debug info, and AddressSanitizer with
# UndefinedBehaviorSanitizer) and runs every test in each; then packs and checks the Debian
# package and runs every fuzz harness briefly.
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
exit $status
