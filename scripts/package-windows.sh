#!/usr/bin/env bash
# Writes the Windows packages into build/windows:
#   TAVRO-<version>-win64.zip        portable: tavro.exe with its settings beside it (tavro.ini)
#   TAVRO-<version>-win64-setup.exe  the installer (NSIS): Program Files, a Start-menu entry with
#                                    the icon, an entry in the list of installed programs; the
#                                    installed copy keeps its settings in %APPDATA%\TAVRO
# Both hold tavro.exe, the HAMLOG and KMWpc stand-ins, the icon and a short read-me in Japanese
# and English (CR LF line ends, UTF-8 with a byte order mark so Notepad shows the Japanese).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target tavro tavro-hamlog tavro-kmwpc
# The icon file is drawn on this machine, from the same shapes as the window's icon.
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target tavro-write-ico

version=$(sed -n 's/^project(TAVRO VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/TAVRO-$version"
mkdir -p "$folder"
cp build/windows/bin/tavro.exe build/windows/bin/tavro-hamlog.exe build/windows/bin/tavro-kmwpc.exe "$folder/"
build/release/bin/tavro-write-ico "$folder/tavro.ico"
for readme in packaging/windows/README-ja.txt packaging/windows/README-en.txt; do
  { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$readme"; } >"$folder/$(basename "$readme")"
done

zip_path="$PWD/build/windows/TAVRO-$version-win64.zip"
rm -f "$zip_path"
(cd "$stage" && zip -q -r "$zip_path" "TAVRO-$version")
echo "$zip_path"

setup_path="$PWD/build/windows/TAVRO-$version-win64-setup.exe"
rm -f "$setup_path"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$folder" -DOUTFILE="$setup_path" \
  packaging/windows/tavro.nsi
echo "$setup_path"
