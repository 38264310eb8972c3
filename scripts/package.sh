#!/usr/bin/env bash
# Builds the Debian package build/package/tavro_<version>_<arch>.deb (stripped, installed under
# /usr) with Debian's hardening flags, checks that the programs carry them, and checks the
# package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
out=build/package
# A build of its own: the package's programs are compiled with the flags dpkg-buildflags gives
# (fortified functions, read-only relocations, immediate binding), which the tests' build is not.
build=build/package-build
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$cppflags $cxxflags" "-DCMAKE_C_FLAGS=$cppflags $(dpkg-buildflags --get CFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$build" -j "$(nproc)"

# Each program: relocations read-only and bound at start, and the fortified forms of the C
# library's functions in use.
for program in tavro tavro-rigsim tavro-hamlog tavro-kmwpc; do
  binary="$build/bin/$program"
  # Read whole first: grep -q ending early would fail the pipe under pipefail.
  headers=$(readelf -lW "$binary")
  dynamic=$(readelf -dW "$binary")
  symbols=$(readelf -sW --dyn-syms "$binary")
  grep -q GNU_RELRO <<<"$headers" || { echo "$program: no RELRO" >&2; exit 1; }
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || { echo "$program: not bound now" >&2; exit 1; }
  grep -Eq '__[a-z_]+_chk@' <<<"$symbols" || { echo "$program: no fortified functions" >&2; exit 1; }
done

mkdir -p "$out"
rm -f "$out"/tavro_*.deb
(cd "$build" && cpack -G DEB -B "$OLDPWD/$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
deb=$(ls "$out"/tavro_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Architecture Depends

# Errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
