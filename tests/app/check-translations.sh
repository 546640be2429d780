#!/usr/bin/env bash
# check-translations.sh LUPDATE SOURCE_DIR
# Every text of the program's own that the sources hand to the translator has a
# translation in every language: lupdate run over a copy of the .ts files finds no text
# they lack and none left unfinished.
set -euo pipefail
lupdate=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/dictview-ts.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cp "$source"/translations/*.ts "$scratch/"
"$lupdate" -silent -locations none -no-obsolete "$source/src" -ts "$scratch"/*.ts
missing=$(cd "$scratch" && grep -c 'type="unfinished"' *.ts | grep -v ':0$' || true)
if [ -n "$missing" ]; then
  echo "check-translations: texts without a translation (file:count):" >&2
  echo "$missing" >&2
  exit 1
fi
echo "check-translations: every text is translated in $(ls "$scratch"/*.ts | wc -l) languages"
