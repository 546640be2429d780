#!/usr/bin/env bash
# with-keyring.sh [--no-default-keyring] COMMAND [ARGS...]
#
# Runs COMMAND with a Secret Service (gnome-keyring) on the session bus, which must be a
# private one (run it under dbus-run-session, as with-servers.sh does). The daemon is
# stopped on exit, and the exit status is COMMAND's.
#
# By default the service holds an unlocked login keyring as its default collection, as on
# a desktop after login, and COMMAND gets DICTVIEW_KEYRING=1.
# With --no-default-keyring it holds no collection at all, as on a desktop without a login
# keyring: the first store needs the desktop's "new keyring" prompt. It then gets home and
# runtime folders of its own, so that no keyring file of the caller shows through, and
# COMMAND gets DICTVIEW_KEYRING=no-default.
set -euo pipefail

die() { echo "with-keyring: $*" >&2; exit 1; }

keyring_password=dictview-keyring-pw
default_keyring=login
if [ "${1:-}" = --no-default-keyring ]; then
  default_keyring=none
  shift
fi
[ $# -ge 1 ] || die "usage: with-keyring.sh [--no-default-keyring] COMMAND [ARGS...]"
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || die "no session bus (run it under dbus-run-session)"

tmp=$(mktemp -d "${TMPDIR:-/tmp}/dictview-keyring.XXXXXX")
keyring_pid=""
stop_keyring() {
  if [ -n "$keyring_pid" ]; then
    kill "$keyring_pid" 2>/dev/null || true
    wait "$keyring_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap stop_keyring EXIT

unset GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DICTVIEW_KEYRING
if [ "$default_keyring" = none ]; then
  . "$(dirname "$0")/private-home.sh"
  use_private_home "$tmp"
fi

secrets_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
    | grep -q 'boolean true'
}

# --foreground keeps the daemon our child, so we know exactly what to stop. Without
# --unlock it makes no login keyring.
if [ "$default_keyring" = login ]; then
  printf %s "$keyring_password" \
    | gnome-keyring-daemon --foreground --unlock --components=secrets >"$tmp/keyring.log" 2>&1 &
else
  gnome-keyring-daemon --foreground --components=secrets </dev/null >"$tmp/keyring.log" 2>&1 &
fi
keyring_pid=$!
for _ in $(seq 100); do
  secrets_on_bus && break
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.1
done
secrets_on_bus || { cat "$tmp/keyring.log" >&2; die "gnome-keyring-daemon did not come up on the session bus"; }
# Variables it prints (GNOME_KEYRING_CONTROL and the like) go to the command.
while IFS='=' read -r name value; do
  case $name in
    GNOME_KEYRING_*|SSH_AUTH_SOCK) export "$name=$value" ;;
  esac
done <"$tmp/keyring.log"

if [ "$default_keyring" = login ]; then
  probe=(application dictview-test-support probe startup)
  printf %s probe-secret | timeout 20 secret-tool store --label='dictview test probe' "${probe[@]}" \
    || die "the keyring refused to store a secret"
  [ "$(timeout 20 secret-tool lookup "${probe[@]}")" = probe-secret ] \
    || die "the keyring did not give back a stored secret"
  timeout 20 secret-tool clear "${probe[@]}" || true
  export DICTVIEW_KEYRING=1
  echo "with-keyring: keyring unlocked on the session bus"
else
  # A store here would prompt, so the state is read without one: the "default" alias
  # leads nowhere.
  timeout 20 dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.ReadAlias string:default | grep -q 'object path "/"$' \
    || die "the Secret Service has a default collection"
  export DICTVIEW_KEYRING=no-default
  echo "with-keyring: Secret Service without a default keyring on the session bus"
fi

status=0
"$@" || status=$?
exit "$status"
