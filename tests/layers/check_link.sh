#!/usr/bin/env bash
# Fails when an object of one layer needs a symbol that only a higher layer
# defines: the link-time side of the layer rule (the includes are checked by
# check_layers.sh). Arguments: the nm to use, and a file listing the objects,
# one per line; an object's layer is the folder after src/ in its path.
set -uo pipefail
nm=$1
list=$2
rank() {
  case $1 in
    platform) echo 0 ;; support) echo 1 ;; toolkit) echo 2 ;; core) echo 3 ;; ui) echo 4 ;;
    *) echo -1 ;;
  esac
}
symbols=$(mktemp)
trap 'rm -f "$symbols"' EXIT
objects=0
declare -A seen per_layer
while IFS= read -r object; do
  [ -n "$object" ] || continue
  case $object in */src/*) ;; *) continue ;; esac
  [ -z "${seen[$object]:-}" ] || continue  # an object listed by two targets
  seen[$object]=1
  layer=${object##*/src/}; layer=${layer%%/*}
  r=$(rank "$layer")
  [ "$r" -ge 0 ] || continue
  [ -f "$object" ] || { echo "missing object $object"; exit 1; }
  objects=$((objects + 1))
  per_layer[$layer]=$(( ${per_layer[$layer]:-0} + 1 ))
  name=${object##*/src/}
  # A failing nm, or one whose listing reads as no symbols, would make every
  # need look met: each object must give at least one symbol it defines.
  defined=$("$nm" -g --defined-only "$object") || { echo "$nm failed on $object"; exit 1; }
  undefined=$("$nm" -u "$object") || { echo "$nm failed on $object"; exit 1; }
  defined=$(awk -v r="$r" -v o="$name" 'NF >= 3 { print "D", r, $3, o }' <<<"$defined")
  [ -n "$defined" ] || { echo "no defined symbols read from $object"; exit 1; }
  printf '%s\n' "$defined" >>"$symbols"
  awk -v r="$r" -v o="$name" 'NF >= 2 { print "U", r, $2, o }' <<<"$undefined" >>"$symbols"
done <"$list"
if [ "$objects" -eq 0 ]; then
  echo "no layered objects in $list"; exit 1
fi
# A need is met when some object of the same or a lower layer defines the
# symbol; one that only higher layers define is a tie that climbs.
awk '
  $1 == "D" { if (!($3 in low) || $2 < low[$3]) { low[$3] = $2; by[$3] = $4 } }
  $1 == "U" { need[NR] = $0 }
  END {
    bad = 0
    for (i in need) {
      split(need[i], f, " ")
      if ((f[3] in low) && low[f[3]] > f[2]) { print f[4] " needs " f[3] ", defined only above it, in " by[f[3]]; bad = 1 }
    }
    exit bad
  }' "$symbols"
status=$?
if [ "$status" -eq 0 ]; then
  echo "layers hold at link time: $objects objects checked (platform ${per_layer[platform]:-0}," \
    "support ${per_layer[support]:-0}, toolkit ${per_layer[toolkit]:-0}, core ${per_layer[core]:-0}, ui ${per_layer[ui]:-0})"
fi
exit $status
