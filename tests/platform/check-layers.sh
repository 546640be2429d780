#!/usr/bin/env bash
# check-layers.sh SOURCE_DIR
# Each layer of src/platform/ includes headers of its own layer and the layers below it only,
# as its library links only those: a header of a higher layer would compile but tie the
# layers together again.
set -euo pipefail
cd "$1/src/platform"

# layer folder: the folders whose headers it may include
declare -A allowed=(
  [core]="core"
  [sql]="core sql"
  [sql/sqlite]="core sql sql/sqlite"
  [sql/sqlite/extension]="sql/sqlite"
  [sql/postgres]="core sql sql/postgres"
  [sql/odbc]="core sql sql/odbc"
  [sql/dispatch]="core sql sql/sqlite sql/postgres sql/odbc sql/dispatch"
  [dataset]="core sql sql/dispatch dataset"
  [widgets]="core sql dataset widgets"
)

status=0
for layer in "${!allowed[@]}"; do
  for file in "$layer"/*.cpp "$layer"/*.h; do
    [ -e "$file" ] || continue
    while read -r header; do
      folder=$(dirname "${header#platform/}")
      case " ${allowed[$layer]} " in
        *" $folder "*) ;;
        *) echo "$file includes $header, from a layer above or beside its own"; status=1 ;;
      esac
    done < <(grep -oE '#include "[^"]+"' "$file" | sed -E 's/#include "(.*)"/\1/')
  done
done
# Every folder is a layer that this table knows of.
for folder in $(find . -mindepth 1 -type d -printf '%P\n'); do
  [ -n "${allowed[$folder]+x}" ] || { echo "src/platform/$folder is in no layer"; status=1; }
done
exit $status
