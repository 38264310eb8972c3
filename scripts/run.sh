#!/usr/bin/env bash
# Builds TAVRO and starts it. Without arguments it runs the demo: two simulated rigs relayed by
# the bridge, in a window when there is a display and headless otherwise. Any arguments are
# passed to the program instead (for example: --settings my.ini).
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything before the program goes to standard error, so that standard output carries only the
# bridge's own lines (one per relayed change when headless).
{
  scripts/deps.sh
  cmake --preset release >/dev/null
  cmake --build --preset release --target tavro tavro-rigsim
} >&2

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  args=(--demo)
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    args+=(--headless)
  fi
fi
exec build/release/bin/tavro "${args[@]}"
