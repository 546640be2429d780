#!/usr/bin/env bash
# check-launcher.sh SOURCE_DIR
# Runs the menu entry's launcher beside a stand-in dictview that writes down the folder it
# was started in, against what a user's files and environment may hold: a ConFile that is a
# FIFO, a link to one, a dangling link or a folder, and a relative HOME with CDPATH exported.
# The program must start each time, in the launcher's own folder, and nothing that is not
# missing is made or changed. A launcher that hangs fails at the time limit.
set -euo pipefail
launcher=$1/dist/dictview-launch
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dictview-launcher.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-launcher: $*" >&2; exit 1; }

mkdir -p "$scratch/bin"
cp "$launcher" "$scratch/bin/dictview-launch"
cat >"$scratch/bin/dictview" <<'FAKE'
#!/bin/sh
pwd -P >"$DICTVIEW_STARTED_IN"
FAKE
chmod +x "$scratch/bin/dictview" "$scratch/bin/dictview-launch"
record=$scratch/started-in

# launch FROM ENV...: runs the launcher in folder FROM with the given environment and prints
# the folder that the program was started in.
launch() {
  local from=$1
  shift
  rm -f "$record"
  (cd "$from" && exec timeout 10 env -u XDG_CONFIG_HOME -u CDPATH DICTVIEW_STARTED_IN="$record" "$@" \
    "$scratch/bin/dictview-launch") || fail "the launcher did not end well (status $?) with $*"
  [ -f "$record" ] || fail "the launcher did not start the program with $*"
  cat "$record"
}

home=$scratch/home
folder=$home/.config/dictview
mkdir -p "$folder"

# A ConFile that is no regular file is left as it is, and the program starts all the same.
mkfifo "$scratch/fifo"
check_odd() {
  local what=$1 test=$2
  [ "$(launch "$home" HOME="$home")" = "$folder" ] || fail "with a ConFile that is $what, not started in $folder"
  test "$test" "$folder/ConFile" || fail "a ConFile that is $what was changed"
  rm -rf "$folder/ConFile"
}
mkfifo "$folder/ConFile"
check_odd "a FIFO" -p
ln -s "$scratch/fifo" "$folder/ConFile"
check_odd "a link to a FIFO" -L
ln -s "$scratch/nowhere" "$folder/ConFile"
check_odd "a dangling link" -L
[ ! -e "$scratch/nowhere" ] || fail "the launcher made a file through a dangling ConFile link"
mkdir "$folder/ConFile"
check_odd "a folder" -d

# A relative HOME is taken from the folder the launcher starts in, never from CDPATH, even
# where a folder of CDPATH has one of the same name.
mkdir -p "$scratch/start" "$scratch/decoy/home/.config/dictview"
started=$(launch "$scratch/start" HOME=home CDPATH="$scratch/decoy")
[ "$started" = "$scratch/start/home/.config/dictview" ] || fail "a relative HOME started the program in $started"
[ -f "$scratch/start/home/.config/dictview/ConFile" ] || fail "a relative HOME got no ConFile"
[ ! -e "$scratch/decoy/home/.config/dictview/ConFile" ] || fail "the launcher made a ConFile through CDPATH"

echo "check-launcher: the program starts in the launcher's folder whatever ConFile is and CDPATH says"
