# Sourced by the scripts that run the Windows build under Wine: a Wine prefix inside the build
# folder, Windows without a display, and one wineserver kept warm for the whole run (ended when
# the sourcing script exits).
export WINEPREFIX="$PWD/build/windows/wineprefix"
# Every wine of the run, and of the scripts and programs it starts, is the one that starts reliably
# (scripts/wine-bin/wine says why).
export PATH="$PWD/scripts/wine-bin:$PATH"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs .NET or HTML, and their installers would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== windows: making the Wine prefix"
  # wineboot's status is not its success (it reports a missing wine32, which nothing here needs);
  # the prefix's registry is.
  wine wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "the Wine prefix could not be made" >&2; exit 1; }
fi
# Windows without a display: the programs' windows exist for each other, nothing is drawn.
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop is made once per server, by its first program: start a new server, so it is made
# with the driver just chosen.
wineserver -k 2>/dev/null || true
wineserver -w
# One wineserver for the whole run; without it every test program would start its own.
# A server already running for this prefix (a previous run's, still winding down) does as well.
wineserver -p 2>/dev/null || true
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit 0 >/dev/null 2>&1
