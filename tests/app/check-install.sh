#!/usr/bin/env bash
# check-install.sh BUILD_DIR
# Installs the build into a temporary prefix and checks what a desktop finds there: the
# program, a valid menu entry that starts it, and the icon that the entry names.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/dictview-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/dictview.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/dictview.svg"
[ -x "$prefix/bin/dictview" ] || fail "bin/dictview is not installed"
[ -f "$entry" ] || fail "no menu entry in share/applications"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Exec=dictview' "$entry" || fail "the menu entry does not start bin/dictview"
grep -qx 'Icon=dictview' "$entry" || fail "the menu entry does not name the installed icon"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"
echo "check-install: program, menu entry and icon installed under a fresh prefix"
