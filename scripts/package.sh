#!/usr/bin/env bash
# Builds the Debian package build/package/tavro_<version>_<arch>.deb from the release build
# (stripped, installed under /usr) and checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=build/release
out=build/package
# The release build that the tests use; CPack strips what it packs, and installs under /usr.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
mkdir -p "$out"
rm -f "$out"/tavro_*.deb
(cd "$build" && cpack -G DEB -B "$OLDPWD/$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/tavro_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends

# Errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
