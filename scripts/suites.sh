# Sourced by scripts/test.sh, scripts/test-windows.sh and scripts/soak.sh: how each test suite is
# run, in one place, so a suite runs the same way in a test run and in a soak. Each suite is a
# function that returns non-zero when a test of it failed; run_suite NAME runs one by its name.
# The Windows suites need the Wine prefix (scripts/wine-prefix.sh, sourced first) and the Linux
# release build's tavro-rigsim. Call stop_suite_helpers on exit: it ends what a suite that was
# interrupted left running.

suite_jobs=${suite_jobs:-$(nproc)}
windows_build=build/windows
suite_rigsim="$PWD/build/release/bin/tavro-rigsim"

# The suites of the release and the sanitizer build: every test of the preset, each run once.
run_ctest_suite() {
  ctest --preset "$1" -j "$suite_jobs" --output-on-failure
}

# COM9 for the Windows serial tests: a pseudo-terminal held by a simulated rig, named by the
# simulator's link in a folder of this run: the prefix outlives the run, and the terminal's number
# goes to the next terminal made on this machine once the simulator ends. The simulator
# runs until its standard input ends: a pipe held open by this shell alone, so nothing of it
# outlives the run (a helper process would keep the caller's output open).
com9_sim=""
com9_dir=""
start_com9() {
  com9_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavro-com9-XXXXXX")
  mkfifo "$com9_dir/in"
  "$suite_rigsim" --kind icom --link "$com9_dir/line" <"$com9_dir/in" >"$com9_dir/out" &
  com9_sim=$!
  exec 9>"$com9_dir/in"
  local pty=""
  for _ in $(seq 100); do
    pty=$(sed -n 's/^pty //p' "$com9_dir/out" | head -1)
    [ -n "$pty" ] && break
    sleep 0.1
  done
  if [ -z "$pty" ]; then
    echo "the simulated rig for COM9 did not start" >&2
    return 1
  fi
  ln -sfn "$com9_dir/line" "$WINEPREFIX/dosdevices/com9"
}
stop_com9() {
  [ -n "$com9_sim" ] || return 0
  exec 9>&-
  kill "$com9_sim" 2>/dev/null || true
  wait "$com9_sim" 2>/dev/null || true
  rm -rf "$com9_dir"
  com9_sim=""
}

# Every Qt-free unit suite of the Windows build under Wine, through CTest.
run_wine_ctest_suite() {
  start_com9 || { stop_com9; return 1; }
  local status=0
  TAVRO_TEST_COM=COM9 ctest --preset windows -j 2 --output-on-failure || status=1
  stop_com9
  return $status
}

# Wine started from a terminal puts a program alone on a console standing for that terminal: the
# window must keep it. The console test's child role reports 2 for "kept and still on a console"
# (see tests/win32/console_release_test.cpp); `script` gives it a terminal.
run_console_suite() {
  local status=0
  TAVRO_CONSOLE_TEST_ROLE=release timeout 120 script -qec "wine $windows_build/tests/unit_win32.exe" /dev/null \
    >/dev/null 2>&1 || status=$?
  if [ "$status" = 2 ]; then
    echo "ok    the terminal's console stays"
    return 0
  fi
  echo "FAIL  the terminal's console stays (child status $status)"
  return 1
}

run_end_to_end_suite() {
  tests/windows/end_to_end.sh "$PWD/$windows_build/bin" "$suite_rigsim"
}

# The window on a virtual display. The x11 driver draws real windows on Xvfb; the Japanese
# captions need the font replacements, which regedit takes from a UTF-16 file (reg add mangles
# names outside ASCII). Wine is left headless again for whatever runs next.
suite_xvfb=""
run_window_suite() {
  local status=0 display_number="" display_file
  # Xvfb picks a display number nobody uses and writes it once it takes connections, so two runs
  # on one machine never share a display.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  suite_xvfb=$!
  for _ in $(seq 100); do
    display_number=$(head -1 "$display_file")
    [ -n "$display_number" ] && break
    sleep 0.1
  done
  rm -f "$display_file"
  if [ -z "$display_number" ]; then
    echo "Xvfb did not start" >&2
    stop_xvfb
    return 1
  fi
  local fonts_reg="$WINEPREFIX/drive_c/tavro-fonts.reg"
  { printf '\xff\xfe'; sed 's/$/\r/' tests/windows/font_replacements.reg.txt | iconv -f UTF-8 -t UTF-16LE; } >"$fonts_reg"
  wine regedit /S 'C:\tavro-fonts.reg' >/dev/null 2>&1
  DISPLAY=":$display_number" use_wine_driver x11
  DISPLAY=":$display_number" tests/windows/window_test.sh "$PWD/$windows_build/bin" "$suite_rigsim" \
    "$PWD/$windows_build" || status=1
  use_wine_driver null
  stop_xvfb
  return $status
}
stop_xvfb() {
  [ -n "$suite_xvfb" ] || return 0
  kill "$suite_xvfb" 2>/dev/null || true
  wait "$suite_xvfb" 2>/dev/null || true
  suite_xvfb=""
}

# The installer and the zip, made as scripts/package-windows.sh makes them, installed, started
# and uninstalled in the prefix.
run_installer_suite() {
  local made setup zip
  made=$(scripts/package-windows.sh 2>&1) || { echo "$made"; echo "FAIL  the packages are made"; return 1; }
  setup=$(grep -- '-setup[.]exe$' <<<"$made" | tail -1)
  zip=$(grep -- '[.]zip$' <<<"$made" | tail -1)
  tests/windows/installer_test.sh "$setup" "$zip"
}

# The suites by name: release and asan (the Linux builds' CTest runs), then the Windows build's.
windows_suites=(wine console end-to-end window installer)
run_suite() {
  case $1 in
    release | asan) run_ctest_suite "$1" ;;
    wine) run_wine_ctest_suite ;;
    console) run_console_suite ;;
    end-to-end) run_end_to_end_suite ;;
    window) run_window_suite ;;
    installer) run_installer_suite ;;
    *) echo "no suite named $1" >&2; return 2 ;;
  esac
}

stop_suite_helpers() {
  stop_com9
  stop_xvfb
}
