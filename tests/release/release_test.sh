#!/usr/bin/env bash
# The release bundle, built twice from this tree by scripts/release.sh in two
# build folders (the second time with another time zone, umask and locale):
# the exe and the zip must come out byte-identical. Then what the bundle holds,
# and that the exe stays small and imports system DLLs only.
# Prints one line per check, then "release checks: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${QS_BUILD:-$PWD/build}
first=$build/release-check-1
second=$build/release-check-second-folder
passed=0
failed=0

check() { # what, command...
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
    passed=$((passed + 1))
  else
    echo "FAIL $what"
    failed=$((failed + 1))
  fi
}

finish() {
  echo "release checks: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

mkdir -p "$build"
start=$SECONDS
env -u SOURCE_DATE_EPOCH bash scripts/release.sh "$first" >"$first.log" 2>&1
first_status=$?
(umask 077 && env -u SOURCE_DATE_EPOCH TZ=Asia/Shanghai LC_ALL=C bash scripts/release.sh "$second") \
  >"$second.log" 2>&1
second_status=$?
echo "two release builds: $((SECONDS - start)) s"
check "first release build" [ "$first_status" -eq 0 ]
check "second release build" [ "$second_status" -eq 0 ]
if [ "$first_status" -ne 0 ] || [ "$second_status" -ne 0 ]; then
  tail -n 20 "$first.log" "$second.log"
  finish
fi

version=$(sed -n 's/^project(QorinSPY VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=QorinSPY-$version-win64.zip
exe=$first/bin/QorinSPY.exe
zip=$first/$name

sha() { sha256sum "$1" | cut -d ' ' -f 1; }
same_sha() { # file in the first build, same file in the second
  echo "     $(sha "$1")  $(sha "$2")  ${1##*/}"
  [ "$(sha "$1")" = "$(sha "$2")" ]
}
check "exe byte-identical in both builds" same_sha "$exe" "$second/bin/QorinSPY.exe"
check "zip byte-identical in both builds" same_sha "$zip" "$second/$name"
check "checksum file beside the zip matches it" \
  bash -c 'cd "$1" && sha256sum --check --quiet "$2.sha256"' _ "$first" "$name"

# Entries: the exe, the user guide and the reader page's files as committed, sorted.
entries_as_expected() {
  local expected
  expected=$({ printf '%s\n' QorinSPY.exe README.txt
               [ -d reader ] && git ls-files reader; } | LC_ALL=C sort)
  [ "$(unzip -Z1 "$zip")" = "$expected" ] || { unzip -Z1 "$zip"; return 1; }
}
check "zip holds QorinSPY.exe, README.txt and reader/ (when there), in sorted order" entries_as_expected
check "exe in the zip is the built one" bash -c 'unzip -p "$1" QorinSPY.exe | cmp -s - "$2"' _ "$zip" "$exe"

# Every entry carries the commit's time: as DOS time (what Windows shows: UTC,
# whole 2 s) and in the Unix time field.
times_are_commit_time() {
  local epoch listing dos unix
  epoch=$(git log -1 --format=%ct)
  dos=$(LC_ALL=C date -u -d "@$((epoch - epoch % 2))" '+%Y %b %-d %H:%M:%S')
  unix=$(LC_ALL=C date -u -d "@$epoch" '+%Y %b %-d %H:%M:%S')
  listing=$(LC_ALL=C TZ=UTC unzip -Z -v "$zip")
  ! sed -n 's/.*(DOS date\/time): *//p' <<<"$listing" | grep -v -x -F "$dos" &&
    ! sed -n 's/.*(UT extra field modtime): *\(.*\) UTC$/\1/p' <<<"$listing" | grep -v -x -F "$unix"
}
check "zip entries carry the commit's time" times_are_commit_time

# The user guide: Notepad on Windows 7 to 11 reads it right in any language.
guide() { unzip -p "$zip" README.txt; }
guide_text=$(guide)
starts_with_bom() { [ "$(guide | head -c 3 | od -An -tx1 | tr -d ' \n')" = efbbbf ]; }
valid_utf8() { guide | iconv -f UTF-8 -t UTF-8 >/dev/null; }
crlf_only() { ! guide | LC_ALL=C grep -a -q -v $'\r$'; }
user_section_only() {
  [[ $guide_text == *"QorinSPY $version"* && $guide_text == *"复制信息"* &&
     $guide_text == *"What the copied text looks like"* && $guide_text != *"For developers"* &&
     $guide_text != *"**"* && $guide_text != *'```'* ]]
}
check "README.txt starts with a UTF-8 byte order mark" starts_with_bom
check "README.txt is valid UTF-8" valid_utf8
check "README.txt ends every line with CR LF" crlf_only
check "README.txt is the user section, without markdown marks" user_section_only

check "exe within 300 KiB ($(stat -c %s "$exe") bytes)" [ "$(stat -c %s "$exe")" -le $((300 * 1024)) ]
imports_system_dlls_only() {
  local dll bad=0
  for dll in $(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    case $dll in
      kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll | psapi.dll | \
        version.dll | comctl32.dll | ole32.dll | shlwapi.dll | ntdll.dll) ;;
      *) echo "     imports $dll"; bad=1 ;;
    esac
  done
  [ "$bad" -eq 0 ]
}
check "exe imports system DLLs only" imports_system_dlls_only
pe_time_stamp() {
  local header
  header=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
  od -An -tu4 -j $((header + 8)) -N 4 "$exe" | tr -d ' '
}
check "exe has no link time in its PE header" [ "$(pe_time_stamp)" = 0 ]
check "exe holds no path of the tree or the build folder" \
  bash -c '! grep -q -a -F -e "$1" -e "$2" "$3"' _ "$PWD" "$build" "$exe"

finish
