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

# Chooses Wine's graphics driver: null (the programs' windows exist for each other, nothing is
# drawn) or x11 (real windows on DISPLAY). The desktop is made once per server, by its first
# program: a new server is started, so it is made with the driver just chosen. One wineserver
# serves the run from then on; without it every test program would start its own. A server
# already running for this prefix (a previous run's, still winding down) does as well, so the
# wait for the old one to end has a bound.
use_wine_driver() {
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w || true
  wineserver -p 2>/dev/null || true
  wine cmd /c exit 0 >/dev/null 2>&1
}

mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== windows: making the Wine prefix"
  # wineboot's status is not its success (it reports a missing wine32, which nothing here needs);
  # the prefix's registry is.
  wine wineboot -i >/dev/null 2>&1 || true
  timeout 120 wineserver -w || true
  [ -f "$WINEPREFIX/system.reg" ] || { echo "the Wine prefix could not be made" >&2; exit 1; }
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
use_wine_driver null
