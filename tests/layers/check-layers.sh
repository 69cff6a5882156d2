#!/usr/bin/env bash
# Fails when a source file includes a folder above its own, when two folders of one layer include
# each other, or when files of one folder include each other in a circle. The order of the layers
# is read from README.md's layout table, the one place it is written down.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"

declare -A rank
while IFS= read -r line; do
  n=$(sed -E 's/^\| *([0-9]+) *\|.*/\1/' <<<"$line")
  for folder in $(grep -oE '`src/[a-z]+`' <<<"$line" | tr -d '`' | sed 's#^src/##'); do
    rank[$folder]=$n
  done
done < <(grep -E '^\| *[0-9]+ *\| *`src/' README.md)
if [ ${#rank[@]} -eq 0 ]; then
  echo "README.md has no layout table with numbered layers" >&2
  exit 1
fi

status=0
pairs=$(mktemp)
trap 'rm -f "$pairs"' EXIT
while IFS= read -r file; do
  from=${file#src/}
  from=${from%%/*}
  if [ -z "${rank[$from]+set}" ]; then
    echo "$file: folder src/$from is missing from README.md's layout table" >&2
    status=1
    continue
  fi
  module="${file%.*}"
  while IFS= read -r included; do
    to=${included%%/*}
    [ -n "${rank[$to]+set}" ] || continue
    if [ "$to" = "$from" ]; then
      target="src/${included%.*}"
      [ "$target" = "$module" ] || echo "$module $target" >>"$pairs"
    elif [ "${rank[$to]}" -ge "${rank[$from]}" ]; then
      echo "$file includes $included: src/$to is not below src/$from" >&2
      status=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

if ! tsort "$pairs" >/dev/null 2>"$pairs.err"; then
  echo "files of one folder include each other in a circle:" >&2
  cat "$pairs.err" >&2
  status=1
fi
rm -f "$pairs.err"
[ $status -eq 0 ] && echo "layers ok: ${#rank[@]} folders"
exit $status
