#!/usr/bin/env bash
# check-install.sh BUILD_DIR
# Installs the build into a temporary prefix and checks what a desktop finds there: the
# program, a valid menu entry, the icon that the entry names, and that the entry's own
# command starts the program in a per-user folder that holds an empty ConFile, made on the
# first start and left as it is on every later one.
set -euo pipefail
build=$1
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dictview-install.XXXXXX")
prefix=$scratch/prefix
started=
stop_started() {
  [ -z "$started" ] || { kill "$started" 2>/dev/null || true; wait "$started" 2>/dev/null || true; }
  started=
}
trap 'stop_started; rm -rf "$scratch"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/dictview.desktop"
icon="$prefix/share/icons/hicolor/scalable/apps/dictview.svg"
program=$(readlink -f "$prefix/bin/dictview")
[ -x "$program" ] || fail "bin/dictview is not installed"
[ -f "$entry" ] || fail "no menu entry in share/applications"
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Icon=dictview' "$entry" || fail "the menu entry does not name the installed icon"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"

# The entry's command as a desktop runs it: split at blanks, field codes (%f, %U...) dropped,
# the program looked up on a PATH that holds the prefix's bin and the system's folders only.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
read -r -a command <<<"$exec_line"
for i in "${!command[@]}"; do [[ ${command[$i]} == %? ]] && unset "command[$i]"; done
[ "${#command[@]}" -gt 0 ] || fail "the menu entry has no command"

# A Qt program can take seconds to start on a machine busy with builds.
start_limit_tenths=200

# start FROM FOLDER ENV... -- CMD...: starts CMD in folder FROM with HOME under the scratch
# folder and the given environment, and waits until the program itself runs in FOLDER.
start() {
  local from=$1 folder=$2
  shift 2
  local env=()
  while [ "$1" != -- ]; do env+=("$1"); shift; done
  shift
  (cd "$from" && exec env -u XDG_CONFIG_HOME HOME="$scratch/home" PATH="$prefix/bin:/usr/bin:/bin" \
    QT_QPA_PLATFORM=offscreen "${env[@]}" "$@") &
  started=$!
  local tenths=0
  until [ "$(readlink "/proc/$started/exe" 2>/dev/null)" = "$program" ] \
    && [ "$(readlink "/proc/$started/cwd" 2>/dev/null)" = "$(readlink -f "$folder")" ]; do
    kill -0 "$started" 2>/dev/null || fail "$* ended before the program ran in $folder"
    [ "$tenths" -lt "$start_limit_tenths" ] || fail "$* did not run the program in $folder"
    sleep 0.1
    tenths=$((tenths + 1))
  done
}

# A menu starts its entries in the home folder.
mkdir -p "$scratch/home"
folder="$scratch/home/.config/dictview"
start "$scratch/home" "$folder" -- "${command[@]}"
stop_started
[ -f "$folder/ConFile" ] && [ ! -s "$folder/ConFile" ] || fail "the first start left no empty ConFile in $folder"

# Presets as the program and a hand both write them, bytes that are no UTF-8 included.
printf 'demo.db;analyst;;\r\nORCL;\xcf\xf0\xee\xe2;secret;\n' >"$folder/ConFile"
cp "$folder/ConFile" "$scratch/presets"
start "$scratch/home" "$folder" -- "${command[@]}"
stop_started
cmp -s "$folder/ConFile" "$scratch/presets" || fail "a later start changed an existing ConFile"

start "$scratch/home" "$scratch/config/dictview" XDG_CONFIG_HOME="$scratch/config" -- "${command[@]}"
stop_started
[ -f "$scratch/config/dictview/ConFile" ] || fail "the entry did not follow XDG_CONFIG_HOME"

# From a terminal the program reads the folder it is started in, and makes no ConFile there.
mkdir -p "$scratch/work"
start "$scratch/work" "$scratch/work" -- "$prefix/bin/dictview"
stop_started
[ ! -e "$scratch/work/ConFile" ] || fail "bin/dictview created a ConFile"

echo "check-install: program, menu entry and icon installed; the entry starts it in its own folder"
