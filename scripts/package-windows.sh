#!/usr/bin/env bash
# Writes build/windows/TAVRO-<version>-win64.zip: tavro.exe, the HAMLOG and KMWpc stand-ins and a
# short read-me in Japanese and English (CR LF line ends, UTF-8 with a byte order mark so Notepad
# shows the Japanese).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows
cmake --preset windows >/dev/null
cmake --build --preset windows --target tavro tavro-hamlog tavro-kmwpc

version=$(sed -n 's/^project(TAVRO VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/TAVRO-$version"
mkdir -p "$folder"
cp build/windows/bin/tavro.exe build/windows/bin/tavro-hamlog.exe build/windows/bin/tavro-kmwpc.exe "$folder/"
for readme in packaging/windows/README-ja.txt packaging/windows/README-en.txt; do
  { printf '\xEF\xBB\xBF'; sed 's/$/\r/' "$readme"; } >"$folder/$(basename "$readme")"
done

zip_path="$PWD/build/windows/TAVRO-$version-win64.zip"
rm -f "$zip_path"
(cd "$stage" && zip -q -r "$zip_path" "TAVRO-$version")
echo "$zip_path"
