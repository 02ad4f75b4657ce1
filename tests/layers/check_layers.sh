#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer. The layers,
# each using only those below it: ui -> core -> toolkit -> support -> platform.
# A lower layer reaches up only through a seam it declares itself.
set -uo pipefail
src=${1:-$(cd "$(dirname "$0")/../../src" && pwd)}
rank() {
  case $1 in
    platform) echo 0 ;; support) echo 1 ;; toolkit) echo 2 ;; core) echo 3 ;; ui) echo 4 ;;
    *) echo -1 ;;
  esac
}
status=0
checked=0
while IFS= read -r file; do
  layer=${file#"$src"/}; layer=${layer%%/*}
  own=$(rank "$layer")
  while IFS= read -r included; do
    to=${included%%/*}
    target=$(rank "$to")
    [ "$target" -lt 0 ] && continue
    checked=$((checked + 1))
    if [ "$target" -gt "$own" ]; then
      echo "${file#"$src"/}: $layer includes $included, a header of the higher layer $to"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if [ "$checked" -eq 0 ]; then
  echo "no includes found under $src"; exit 1
fi
[ "$status" -eq 0 ] && echo "layers hold: $checked project includes checked"
exit $status
