#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what a desktop and a user find there: the
# programs, the documentation, the menu entry, the icon at every size it is drawn in, the manual
# page, and that the installed program keeps its settings in the user's configuration folder.
set -euo pipefail
build=${1:?usage: install_layout_test.sh BUILD_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in tavro tavro-rigsim tavro-hamlog tavro-kmwpc; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing or not executable"
done
[ "$(find "$prefix/bin" -type f | wc -l)" -eq 4 ] || fail "bin holds more than the four programs"
for doc in README.md copyright; do
  [ -s "$prefix/share/doc/tavro/$doc" ] || fail "share/doc/tavro/$doc missing"
done
[ -s "$prefix/share/man/man1/tavro.1.gz" ] || fail "manual page missing"
if [ -s "$prefix/share/man/man1/tavro.1.gz" ]; then
  page=$(gzip -dc "$prefix/share/man/man1/tavro.1.gz")
  for text in '\-\-settings' '\-\-rigctl' 'dialout' 'XDG_CONFIG_HOME'; do
    grep -q -- "$text" <<<"$page" || fail "manual page lacks $text"
  done
  # Both usage lines are the synopsis; the description starts after them.
  synopsis=$(sed -n '/^\.SH SYNOPSIS/,/^\.SH /p' <<<"$page")
  grep -q 'list.*ports' <<<"$synopsis" || fail "the manual page's synopsis lacks the --list-ports line"
  description=$(sed -n '/^\.SH DESCRIPTION/,/^\.SH /p' <<<"$page")
  grep -q 'tavro \\fB\\-\\-list' <<<"$description" && fail "the --list-ports usage line stands in the description"
fi
for helper in tavro-rigsim tavro-hamlog tavro-kmwpc; do
  [ -s "$prefix/share/man/man1/$helper.1.gz" ] || fail "manual page of $helper missing"
done
# Only the sizes hicolor's index names: a desktop never looks anywhere else.
index=/usr/share/icons/hicolor/index.theme
if [ -f "$index" ]; then
  for dir in "$prefix"/share/icons/hicolor/*/apps; do
    size=$(basename "$(dirname "$dir")")
    grep -q "^\[$size/apps\]" "$index" || fail "icon size $size is not in hicolor's index"
  done
fi

desktop=$prefix/share/applications/tavro.desktop
if [ -f "$desktop" ]; then
  for line in 'Type=Application' 'Name=TAVRO' 'Exec=tavro' 'Icon=tavro'; do
    grep -qx "$line" "$desktop" || fail "tavro.desktop lacks $line"
  done
  grep -q '^Name\[ja\]=.' "$desktop" || fail "tavro.desktop has no Japanese name"
  grep -q '^Categories=.*HamRadio;' "$desktop" || fail "tavro.desktop is not in HamRadio"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
  fi
else
  fail "share/applications/tavro.desktop missing"
fi

# Each PNG is as wide and high as the folder it lies in says (the header's IHDR fields).
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/tavro.png
  if [ -f "$png" ]; then
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "icon ${size}x${size} is ${w}x${h}"
  else
    fail "icon ${size}x${size} missing"
  fi
done

"$prefix/bin/tavro" --version | grep -q '^TAVRO' || fail "installed tavro --version"

# Installed, with nothing beside it: the settings go to the user's configuration folder, which the
# first start makes; the program folder stays untouched.
mkdir -p "$work/home"
# Starts the installed program headless and ends it as SIGTERM does, which saves its settings.
run_headless() {
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" "$@" "$prefix/bin/tavro" --headless >/dev/null 2>&1 &
  local pid=$!
  sleep 1
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
}
run_headless XDG_CONFIG_HOME="$work/cfg"
grep -q '^\[DialScan\]' "$work/cfg/tavro/tavro.ini" || fail "no settings in \$XDG_CONFIG_HOME/tavro/tavro.ini"
[ ! -e "$prefix/bin/tavro.ini" ] || fail "an installed program wrote settings beside itself"
run_headless env -u XDG_CONFIG_HOME
[ -f "$work/home/.config/tavro/tavro.ini" ] || fail "no settings in ~/.config/tavro/tavro.ini"

# A tavro.ini beside the installed program still wins.
printf '[Rigctl]\n' >"$prefix/bin/tavro.ini"
rm -rf "$work/cfg"
run_headless XDG_CONFIG_HOME="$work/cfg"
grep -q '^\[DialScan\]' "$prefix/bin/tavro.ini" || fail "the file beside the program was not saved"
[ ! -e "$work/cfg/tavro/tavro.ini" ] || fail "the file beside the program was passed over"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "install layout ok"
