#!/usr/bin/env bash
# The release bundle of this tree's commit, built by scripts/release.sh from a
# clean clone of it (so the check runs whatever the tree holds besides): twice
# in two build folders (the second time with another time zone, umask and
# locale), and once as a user other than root when the check runs as root;
# the exe and the zip must come out byte-identical. A tree that differs from
# its commit must be refused. Then what the bundle holds, and that the exe
# stays small and imports system DLLs only.
# Prints one line per check, then "release checks: N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
build=${QS_BUILD:-$PWD/build}
first=$build/release-check-1
second=$build/release-check-second-folder
src=$build/release-check-tree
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
head=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=all)" ] ||
  echo "     the tree differs from its commit: checking the commit $head only"
rm -rf "$src"
if ! { git clone -q --no-checkout "$PWD" "$src" && git -C "$src" checkout -q --detach "$head"; } >/dev/null 2>&1; then
  check "a clean clone of the commit" false
  finish
fi

start=$SECONDS
env -u SOURCE_DATE_EPOCH bash "$src/scripts/release.sh" "$first" >"$first.log" 2>&1
first_status=$?
(umask 077 && env -u SOURCE_DATE_EPOCH TZ=Asia/Shanghai LC_ALL=C bash "$src/scripts/release.sh" "$second") \
  >"$second.log" 2>&1
second_status=$?
echo "two release builds: $((SECONDS - start)) s"
check "first release build" [ "$first_status" -eq 0 ]
check "second release build" [ "$second_status" -eq 0 ]
if [ "$first_status" -ne 0 ] || [ "$second_status" -ne 0 ]; then
  tail -n 20 "$first.log" "$second.log"
  finish
fi

version=$(sed -n 's/^project(QorinSPY VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
name=QorinSPY-$version-win64.zip
exe=$first/bin/QorinSPY.exe
zip=$first/$name

sha() { sha256sum "$1" | cut -d ' ' -f 1; }
same_sha() { # file in the first build, same file in the second; two missing files are not the same
  echo "     $(sha "$1")  $(sha "$2")  ${1##*/}"
  [ -f "$1" ] && [ -f "$2" ] && [ "$(sha "$1")" = "$(sha "$2")" ]
}
check "exe byte-identical in both builds" same_sha "$exe" "$second/bin/QorinSPY.exe"
check "zip byte-identical in both builds" same_sha "$zip" "$second/$name"
check "checksum file beside the zip matches it" \
  bash -c 'cd "$1" && sha256sum --check --quiet "$2.sha256"' _ "$first" "$name"

# Entries: the exe, the user guide, the licence, the notices and the reader
# page's files as committed, sorted.
entries_as_expected() {
  local expected
  expected=$({ printf '%s\n' QorinSPY.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt
               git -C "$src" ls-files reader; } | LC_ALL=C sort)
  [ "$(unzip -Z1 "$zip")" = "$expected" ] || { unzip -Z1 "$zip"; return 1; }
}
check "zip holds QorinSPY.exe, README.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and reader/ (when there), in sorted order" \
  entries_as_expected
check "exe in the zip is the built one" bash -c 'unzip -p "$1" QorinSPY.exe | cmp -s - "$2"' _ "$zip" "$exe"

# The check kit's zip: reproducible too, with its checksum file, holding the
# kit's exe (put beside the program's to check it), the licence and the notices.
kit_name=QorinSPY-check-$version-win64.zip
kit=$first/$kit_name
check "check kit exe byte-identical in both builds" same_sha "$first/bin/QorinSPY-check.exe" \
  "$second/bin/QorinSPY-check.exe"
check "check kit zip byte-identical in both builds" same_sha "$kit" "$second/$kit_name"
check "checksum file beside the check kit's zip matches it" \
  bash -c 'cd "$1" && sha256sum --check --quiet "$2.sha256"' _ "$first" "$kit_name"
kit_entries_as_expected() {
  [ "$(unzip -Z1 "$kit")" = "$(printf '%s\n' LICENSE.txt QorinSPY-check.exe THIRD-PARTY-NOTICES.txt)" ] ||
    { unzip -Z1 "$kit"; return 1; }
}
check "check kit zip holds LICENSE.txt, QorinSPY-check.exe and THIRD-PARTY-NOTICES.txt, in sorted order" \
  kit_entries_as_expected
check "check kit exe in its zip is the built one" \
  bash -c 'unzip -p "$1" QorinSPY-check.exe | cmp -s - "$2"' _ "$kit" "$first/bin/QorinSPY-check.exe"

# Every entry carries the commit's time: as DOS time (what Windows shows: UTC,
# whole 2 s) and in the Unix time field. One time of each kind per entry, so
# that a listing with no times (no zip, another layout) cannot pass.
times_are_commit_time() { # the zip
  local zip=$1 epoch listing dos unix entries
  epoch=$(git -C "$src" log -1 --format=%ct)  # the commit that was built
  dos=$(LC_ALL=C date -u -d "@$((epoch - epoch % 2))" '+%Y %b %-d %H:%M:%S')
  unix=$(LC_ALL=C date -u -d "@$epoch" '+%Y %b %-d %H:%M:%S')
  listing=$(LC_ALL=C TZ=UTC unzip -Z -v "$zip")
  entries=$(unzip -Z1 "$zip" | grep -c .)
  each_entry_reads() { # what, expected, the times read, one a line
    local count
    count=$(grep -c . <<<"$3")
    if [ "$entries" -eq 0 ] || [ "$count" -ne "$entries" ]; then
      echo "     $count $1 times for $entries entries"; return 1
    fi
    ! grep -v -x -F "$2" <<<"$3" | sed "s/^/     $1 time /"
  }
  each_entry_reads DOS "$dos" "$(sed -n 's/.*(DOS date\/time): *//p' <<<"$listing")" &&
    each_entry_reads Unix "$unix" "$(sed -n 's/.*(UT extra field modtime): *\(.*\) UTC$/\1/p' <<<"$listing")"
}
check "zip entries carry the commit's time" times_are_commit_time "$zip"
check "check kit zip entries carry the commit's time" times_are_commit_time "$kit"

# The user guide: Notepad on Windows 7 to 11 reads it right in any language.
guide() { unzip -p "$zip" README.txt; }
guide_text=$(guide)
starts_with_bom() { [ "$(guide | head -c 3 | od -An -tx1 | tr -d ' \n')" = efbbbf ]; }
valid_utf8() { guide | iconv -f UTF-8 -t UTF-8 >/dev/null; }
crlf_only() { [ -n "$guide_text" ] && ! guide | LC_ALL=C grep -a -q -v $'\r$'; }
user_section_only() {
  [[ $guide_text == *"QorinSPY $version"* && $guide_text == *"复制信息"* &&
     $guide_text == *"What the copied text looks like"* && $guide_text != *"For developers"* &&
     $guide_text != *"**"* && $guide_text != *'```'* ]]
}
check "README.txt starts with a UTF-8 byte order mark" starts_with_bom
check "README.txt is valid UTF-8" valid_utf8
check "README.txt ends every line with CR LF" crlf_only
check "README.txt is the user section, without markdown marks" user_section_only
both_parts_chinese_first() {
  local rest=${guide_text#*== 使用说明 ==}
  [[ $guide_text == *"== 使用说明 =="* && $rest == *"复制信息"* && $rest == *"== For the user =="* &&
     ${rest%%== For the user ==*} != "$rest" && ${rest#*== For the user ==} == *"What the copied text looks like"* &&
     ${rest%%== For the user ==*} == *"获取并核对"* ]]
}
check "README.txt holds the Chinese guide, then the English one" both_parts_chinese_first
names_commit_and_toolchain() {
  [[ $guide_text == *"commit $head;"* && $guide_text == *"g++-mingw-w64-x86-64-posix $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"* ]]
}
check "README.txt names the commit and the toolchain's versions" names_commit_and_toolchain
no_picture_or_broken_line() {
  [ -n "$guide_text" ] && ! grep -q -e '\.png' -e 'Its'$'\r''$' <<<"$guide_text"
}
check "README.txt names no picture, has no line broken after \"Its\"" no_picture_or_broken_line
# The file version is project()'s version in four parts (missing parts 0),
# the product version project()'s own, in both languages; line breaks and
# indents read as one space.
gives_both_versions() {
  local four flat parts
  IFS=. read -r -a parts <<<"$version"
  while [ "${#parts[@]}" -lt 4 ]; do parts+=(0); done
  four=$(IFS=.; echo "${parts[*]:0:4}")
  flat=$(tr -s ' \r\n' '   ' <<<"$guide_text")
  [[ -n $version && $flat == *"文件版本为 $four，"* && $flat == *"产品版本为 $version，"* &&
     $flat == *"file version $four,"* && $flat == *"product version $version "* ]] ||
    { echo "     no file version $four and product version $version in both parts"; return 1; }
}
check "README.txt gives the four-part file version and the product version of project() ($version)" \
  gives_both_versions

# The licence and the notices the statically linked runtime requires, as
# committed, with CR LF line ends for Notepad.
same_as_committed_crlf() { # entry in the zip, file of the commit
  cmp -s <(unzip -p "$zip" "$1") <(sed 's/$/\r/' "$src/$2")
}
zip_licence_is_mit() {
  local licence
  licence=$(unzip -p "$zip" LICENSE.txt | tr -d '\r')
  grep -q "^MIT License$" <<<"$licence" && grep -q "^Copyright (c) [0-9]* the QorinSPY authors$" <<<"$licence"
}
check "LICENSE.txt in the zip is the MIT licence of the QorinSPY authors" zip_licence_is_mit
check "LICENSE.txt in the zip is LICENSE, with CR LF" same_as_committed_crlf LICENSE.txt LICENSE
check "THIRD-PARTY-NOTICES.txt in the zip is the committed notices, with CR LF" \
  same_as_committed_crlf THIRD-PARTY-NOTICES.txt THIRD-PARTY-NOTICES.txt
check "the notices cover the MinGW-w64 runtime and winpthreads" \
  bash -c 'grep -q "^Files: mingw-w64-crt/" "$1" && grep -q "^Files: mingw-w64-libraries/winpthreads/\*" "$1"' \
  _ "$src/THIRD-PARTY-NOTICES.txt"

# Every entry carries owner ids 0, whoever builds: a build as another user
# (made for the check, and removed after) gives the same zip.
builder=qorinspy-rebuild
if [ "$(id -u)" -ne 0 ]; then
  echo "skip a build as another user: the check runs as $(id -un), not root, and cannot switch users"
else
  made_user=0
  if ! id "$builder" >/dev/null 2>&1 && useradd --system --no-create-home --shell /bin/bash "$builder" 2>/dev/null; then
    made_user=1
  fi
  if ! id "$builder" >/dev/null 2>&1; then
    echo "skip a build as another user: no user $builder and useradd could not make one"
  else
    # Under /tmp: the user may not enter the folders above this tree (/root).
    other=$(mktemp -d /tmp/qorinspy-release-check.XXXXXX)
    git clone -q "$src" "$other/tree" >/dev/null 2>&1 && git -C "$other/tree" checkout -q --detach "$head"
    chown -R "$builder:" "$other"
    runuser -u "$builder" -- env -u SOURCE_DATE_EPOCH HOME="$other" \
      bash "$other/tree/scripts/release.sh" "$other/out" >"$build/release-check-other-user.log" 2>&1
    other_status=$?
    check "release build as user $builder" [ "$other_status" -eq 0 ]
    [ "$other_status" -eq 0 ] || tail -n 20 "$build/release-check-other-user.log"
    check "zip byte-identical when built as $builder" same_sha "$zip" "$other/out/$name"
    check "check kit zip byte-identical when built as $builder" same_sha "$kit" "$other/out/$kit_name"
    rm -rf "$other"
    [ "$made_user" -eq 1 ] && userdel "$builder" 2>/dev/null
  fi
fi

# A tree that differs from its commit is refused, and no bundle made.
refused() { # what to change in the clean clone: untracked | modified
  local dirty=$build/release-check-dirty status
  rm -rf "$dirty"
  case $1 in
    untracked) echo stray >"$src/reader/stray.txt" ;;
    modified) echo changed >>"$src/README.md" ;;
  esac
  bash "$src/scripts/release.sh" "$dirty" >"$dirty.log" 2>&1
  status=$?
  rm -f "$src/reader/stray.txt"
  git -C "$src" checkout -q -- README.md
  [ "$status" -ne 0 ] && ! ls "$dirty"/*.zip >/dev/null 2>&1 && grep -q "differs from its commit" "$dirty.log"
}
check "a tree with an untracked file is refused" refused untracked
check "a tree with a changed file is refused" refused modified

check "exe within 300 KiB ($(stat -c %s "$exe") bytes)" [ "$(stat -c %s "$exe")" -le $((300 * 1024)) ]
imports_system_dlls_only() { # the exe
  local exe=$1 dll bad=0 headers dlls
  headers=$(x86_64-w64-mingw32-objdump -p "$exe") || return 1
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || { echo "     no imports read"; return 1; }  # it needs kernel32.dll at least
  for dll in $dlls; do
    case $dll in
      kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | shell32.dll | psapi.dll | \
        version.dll | comctl32.dll | ole32.dll | shlwapi.dll | ntdll.dll | bcrypt.dll) ;;
      *) echo "     imports $dll"; bad=1 ;;
    esac
  done
  [ "$bad" -eq 0 ]
}
check "exe imports system DLLs only" imports_system_dlls_only "$exe"
check "check kit exe imports system DLLs only" imports_system_dlls_only "$first/bin/QorinSPY-check.exe"
pe_time_stamp() { # the exe
  local exe=$1 header
  header=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
  od -An -tu4 -j $((header + 8)) -N 4 "$exe" | tr -d ' '
}
check "exe has no link time in its PE header" [ "$(pe_time_stamp "$exe")" = 0 ]
check "check kit exe has no link time in its PE header" [ "$(pe_time_stamp "$first/bin/QorinSPY-check.exe")" = 0 ]
for built in "$exe" "$first/bin/QorinSPY-check.exe"; do
  check "${built##*/} holds no path of the tree or the build folder" \
    bash -c '[ -s "$3" ] && ! grep -q -a -F -e "$1" -e "$2" "$3"' _ "$PWD" "$build" "$built"
done

finish
