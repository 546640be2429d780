#!/usr/bin/env bash
# Installs everything needed to build, run and test dictview on Debian 12.
# Re-runs are cheap: apt is not touched when every package is already there.
set -euo pipefail

packages=(
  # build
  cmake g++ ninja-build pkg-config
  qt6-base-dev libgl-dev libegl-dev libvulkan-dev
  qtkeychain-qt6-dev libsqlite3-dev libpq-dev
  # the sanitized build and the fuzz targets: clang, its sanitizer and libFuzzer
  # runtimes, and the symbolizer that turns a report's addresses into source lines
  clang-14 libclang-rt-14-dev llvm-14
  # database drivers and clients
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  sqlite3 unixodbc unixodbc-dev odbc-postgresql libsqliteodbc
  # test servers and the credential store
  postgresql-15 postgresql-client-15
  gnome-keyring dbus dbus-x11 libsecret-tools
  # screenshots and Cyrillic text on screen
  xvfb xauth fonts-dejavu-core imagemagick
  # translations: lrelease at build time, Qt's own texts at run time
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  # the window-manager tests, and the accessibility bus and a client of it (from Python)
  openbox x11-utils xdotool
  at-spi2-core gir1.2-atspi-2.0 python3 python3-gi
  # the window icon (SVG) and the check of the installed menu entry
  libqt6svg6 desktop-file-utils
  # the locales the tests run under, made below from the package's definitions
  locales
)

# Values must read the same whatever the locale's numbers: the tests run under these too.
test_locales=(ru_RU de_DE)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

make_locales() {
  local name
  for name in "${test_locales[@]}"; do
    if ! locale -a 2>/dev/null | grep -qix "$name.utf8"; then
      echo "install-deps: making the locale $name.UTF-8"
      "${sudo[@]}" localedef -i "$name" -c -f UTF-8 "$name.UTF-8"
    fi
  done
}

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages already installed"
  make_locales
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
make_locales
