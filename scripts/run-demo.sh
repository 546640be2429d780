#!/usr/bin/env bash
# Builds dictview and starts it on the demo dictionary, in build/demo/ as its
# working directory (where it reads dictview.ini and keeps its ConFile).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Only the program: the tests and the benchmark wait for scripts/test.sh.
bash scripts/build.sh dictview

demo=build/demo
mkdir -p "$demo"
# The database is rebuilt on every run, so edits made in the demo never pile up.
rm -f "$demo/dictionary.db.new"
sqlite3 "$demo/dictionary.db.new" < demo/dictionary.sql
mv -f "$demo/dictionary.db.new" "$demo/dictionary.db"
# Presets recorded in earlier runs are kept.
[ -e "$demo/ConFile" ] || : > "$demo/ConFile"
cp demo/dictview.ini "$demo/dictview.ini"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run-demo: no display found; dictview needs a desktop session (or run it under xvfb-run -a)" >&2
fi

cd "$demo"
exec ../dictview
