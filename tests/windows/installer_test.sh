#!/usr/bin/env bash
# The Windows installer under Wine: a silent install puts the program under Program Files with a
# Start-menu entry and an entry in the list of installed programs; the installed program keeps
# its settings in %APPDATA%\TAVRO (none beside it, where users cannot write); the uninstaller
# takes everything away but those settings. The zip's copy keeps its settings beside it.
# Usage: installer_test.sh SETUP_EXE ZIP. Needs WINEPREFIX and a running wineserver.
set -uo pipefail

setup=$1
zip=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-win-setup-XXXXXX")
failures=0
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok    $1"; }
fail() { echo "FAIL  $1"; failures=$((failures + 1)); }
check() { if eval "$2"; then pass "$1"; else fail "$1"; fi; }

drive_c="$WINEPREFIX/drive_c"
program_dir="$drive_c/Program Files/TAVRO"
user_dir=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)
settings_dir="$user_dir/TAVRO"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TAVRO'

# A clean start: an earlier run's install and settings are gone.
rm -rf "$program_dir" "$settings_dir"

timeout 120 wine "$setup" /S
check "the silent install ends well" '[ $? -eq 0 ]'
check "the program is under Program Files" '[ -f "$program_dir/tavro.exe" ] && [ -f "$program_dir/uninstall.exe" ]'
check "the Start menu has its entry" '[ -f "$start_menu/TAVRO.lnk" ]'
apps=$(wine reg query "$key" /v DisplayName 2>/dev/null | tr -d '\r')
check "the list of installed programs shows TAVRO" 'grep -q "DisplayName.*TAVRO" <<<"$apps"'
uninstall=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r')
check "its entry names the uninstaller" 'grep -q "uninstall.exe" <<<"$uninstall"'

# Started as installed (no settings named): the window makes the user's folder for its settings
# and saves them there when it is closed (taskkill without /F closes the window as its close box
# does); nothing is written beside the program.
run_window() {
  wine "$1" >"$work/run.out" 2>&1 &
  local bridge=$!
  pids+=($bridge)
  # The window is there once taskkill finds a window to close; until then it reports none.
  local closed=1
  for _ in $(seq 300); do
    sleep 0.2
    if wine taskkill /IM tavro.exe >/dev/null 2>&1; then closed=0; break; fi
  done
  for _ in $(seq 300); do kill -0 "$bridge" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$bridge" 2>/dev/null && { kill "$bridge"; return 1; }
  return $closed
}
check "the installed program starts and closes" 'run_window "$program_dir/tavro.exe"'
check "its settings are saved in %APPDATA%\\TAVRO\\tavro.ini" '[ -f "$settings_dir/tavro.ini" ]'
check "nothing is written beside the installed program" '[ ! -e "$program_dir/tavro.ini" ]'

timeout 120 wine "$program_dir/uninstall.exe" /S
# The uninstaller copies itself away and returns at once; the copy removes the files, itself
# last once the first has ended.
for _ in $(seq 600); do [ ! -e "$program_dir/tavro.exe" ] && [ ! -e "$program_dir/uninstall.exe" ] && break; sleep 0.1; done
check "the uninstaller removes the program" '[ ! -e "$program_dir/tavro.exe" ] && [ ! -e "$program_dir/uninstall.exe" ]'
check "the uninstaller removes the Start-menu entry" '[ ! -e "$start_menu/TAVRO.lnk" ]'
check "the uninstaller removes the entry of installed programs" '! wine reg query "$key" >/dev/null 2>&1'
check "the settings stay after uninstalling" '[ -f "$settings_dir/tavro.ini" ]'

# The zip stays portable: its copy keeps the settings beside it.
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip"
portable=$(ls -d "$work"/zip/TAVRO-*/ | head -1)
rm -rf "$settings_dir"
check "the zip's copy starts and closes" 'run_window "$portable/tavro.exe"'
check "the zip's copy keeps its settings beside it" '[ -f "$portable/tavro.ini" ]'
check "the zip's copy writes nothing into %APPDATA%" '[ ! -e "$settings_dir" ]'

if [ $failures -ne 0 ]; then
  echo "--- last run's output"; cat "$work/run.out"
  ls -la "$settings_dir" "$portable" 2>&1
fi
echo "windows installer: $failures failed"
[ $failures -eq 0 ]
