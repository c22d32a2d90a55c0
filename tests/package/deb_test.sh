#!/usr/bin/env bash
# The Debian package: made with cpack, its metadata, its Depends against the libraries its
# programs need, its copyright (every library compiled into the program named) and changelog,
# lintian, unpacked into a scratch root (dpkg -x; nothing is installed on this machine), and the
# unpacked program run on the unpacked demo.
# usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION LINKING QUORBEL_BINARY
# LINKING is dynamic or static (QUORBEL_STATIC); QUORBEL_BINARY is the program as built, with
# its debug information, which tells what was compiled into it.
set -euo pipefail
top=$1
build=$2
version=$3
linking=$4
built_program=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
source "$top/tests/package/installed_demo.sh"

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" > cpack.log 2>&1) \
  || { cat "$scratch/cpack.log"; exit 1; }
package="$scratch/out/quorbel_${version}_amd64.deb"
[ -f "$package" ] || { ls -R "$scratch/out" >&2; fail "no $package"; exit 1; }

info=$(dpkg-deb -I "$package")
echo "$info"
field() { dpkg-deb -f "$package" "$1"; }
[ "$(field Package)" = quorbel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = admin ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
description=$(field Description)
grep -q 'IDE' <<<"$description" || fail "Description: $description"

# Each shared library that a program in the package needs comes from a package in Depends
# (dpkg-shlibdeps computed them).
root="$scratch/root"
prefix=/usr
dpkg -x "$package" "$root"
# A fully static program needs no library and the package then depends on nothing.
depends=$(field Depends)
echo "Depends: ${depends:-(none)}"
while IFS= read -r elf; do
  for library in $(objdump -p "$elf" | awk '$1 == "NEEDED" { print $2 }'); do
    # (No reader in these pipelines stops early: under pipefail the writer's SIGPIPE would fail them.)
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && /x86-64/ && !found++ { print $NF }')
    [ -n "$path" ] || { fail "$library (needed by ${elf#$root}) is not on this machine"; continue; }
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null | sed -n 1p)
    owner=${owner%%:*}
    awk -v owner="$owner" -F', *' '{ for (i = 1; i <= NF; i++) { split($i, name, " "); if (name[1] == owner) found = 1 } }
      END { exit !found }' <<<"$depends" || fail "$library comes from $owner, which Depends lacks: $depends"
  done
done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)

# How the packaged program is linked: against the system's libfinal, or not dynamically at all.
program="$root$prefix/bin/quorbel"
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }')
if [ "$linking" = dynamic ]; then
  grep -qx 'libfinal.so.[0-9]*' <<<"$needed" || fail "the program does not load libfinal: $needed"
  grep -qE '(^|, )libfinal[0-9]+ \(' <<<"$depends" || fail "Depends lacks libfinal: $depends"
  libraries=$(ldd "$program") || fail "ldd failed on the packaged program"
  echo "$libraries"
  grep -qE '^\s*libfinal\.so\.[0-9]+ => /(usr/)?lib/x86_64-linux-gnu/libfinal\.so' <<<"$libraries" \
    || fail "ldd does not find the system's libfinal"
else
  [ -z "$needed" ] || fail "the static program needs shared libraries: $needed"
  [ -z "$depends" ] || fail "the static program's package depends on: $depends"
fi

# The changelog of a native package: compressed at most, its latest entry this version.
doc="$root$prefix/share/doc/quorbel"
[ -f "$doc/changelog.gz" ] || fail "no $prefix/share/doc/quorbel/changelog.gz"
gzip -t "$doc/changelog.gz" || fail "changelog.gz is no gzip file"
changelog_version=$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version) \
  || fail "dpkg-parsechangelog cannot read changelog.gz"
[ "$changelog_version" = "$version" ] || fail "the changelog's latest entry is $changelog_version, the package $version"

# The copyright, machine-readable: each License named in a Files paragraph has its text, and every
# Debian package whose headers put code into the program (the file names in the program's line
# table) is named, apart from the compiler's and the C library's own.
copyright="$doc/copyright"
[ -f "$copyright" ] || fail "no $prefix/share/doc/quorbel/copyright"
[ "$(sed -n 1p "$copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] \
  || fail "the copyright is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "the copyright has no paragraph for Quorbel's own files"
while IFS= read -r license; do
  awk -v name="$license" 'previous == "" && $0 == "License: " name { getline; if ($0 ~ /^ /) found = 1 }
    { previous = $0 } END { exit !found }' \
    "$copyright" || fail "the copyright names License $license but has not its text"
done < <(awk '/^Files:/ { files = 1 } /^$/ { files = 0 } files && /^License:/ { sub(/^License: */, ""); print }' "$copyright" | sort -u)
own_license=$(awk '$0 == "Files: *" { own = 1 } /^$/ { own = 0 } own && /^License:/ { print }' "$copyright")
[ "$own_license" = "License: Expat" ] || fail "Quorbel's own files are not under the Expat licence: $own_license"
# The Expat text given is LICENSE's, word for word.
cmp -s <(sed -n '/^Permission is hereby granted/,$p' "$top/LICENSE" | tr -s ' \n' '  ') \
  <(awk 'previous == "" && $0 == "License: Expat" { text = 1 } { previous = $0 }
    text && $0 == "" { exit } text && /^ / { line = substr($0, 2); print (line == "." ? "" : line) }' "$copyright" \
    | tr -s ' \n' '  ') || fail "the copyright's Expat text is not the one in LICENSE"
sections=$(readelf -S "$built_program")
if grep -q '\.debug_line' <<<"$sections"; then
  headers=$(readelf --debug-dump=decodedline "$built_program" | sed -n -e 's/^CU: //' -e 's/:$//p' \
    | grep '^/' | grep -v -e "^$top/" -e "^$build/" | sort -u || true)
  [ -n "$headers" ] || fail "no system header in the program's line table"
  owners=$(xargs -r dpkg -S <<<"$headers" 2> "$scratch/unowned" | sed 's/: .*//' | tr ',' '\n' \
    | sed -e 's/^ *//' -e 's/:.*//' | sort -u || true)
  [ ! -s "$scratch/unowned" ] || fail "code from headers of no Debian package is in the program: $(cat "$scratch/unowned")"
  # The compiler's, its C++ runtime's and the C library's headers come with the toolchain.
  libraries_in=$(grep -vxE 'libc6-dev|libstdc\+\+-[0-9]+-dev|libgcc-[0-9]+-dev|linux-libc-dev' <<<"$owners" || true)
  echo "compiled into the program from:" $libraries_in
  [ "$(wc -w <<<"$libraries_in")" -ge 3 ] || fail "too few header packages read from the program: $libraries_in"
  for owner in $libraries_in; do
    grep -qE "(^| )$owner([ .,:]|$)" "$copyright" || fail "code from $owner is in the program, but the copyright does not name it"
  done
else
  fail "$built_program has no line table (build with debug information, e.g. RelWithDebInfo)"
fi
if [ "$linking" = static ]; then
  for archive in libfinal.a libtinfo.a libgpm.a libc.a libstdc++.a; do
    grep -q "^Files: .*/$archive" "$copyright" || fail "the static program's copyright lacks $archive"
  done
fi

# lintian, the check Debian runs on every package: no error and no warning (the static program
# embeds the libraries, which lintian rightly reports; its package is for the user's own use).
if command -v lintian > /dev/null; then
  report=$(lintian --pedantic "$package" 2>&1 | grep -v '^running with root privileges' || true)
  echo "lintian: ${report:-no tags}"
  if [ "$linking" = dynamic ]; then
    if grep -E '^[EW]: ' <<<"$report"; then fail "lintian reports errors or warnings"; fi
  fi
else
  fail "lintian is not installed (scripts/deps.sh --tests installs it)"
fi

check_installed
[ $failed -eq 0 ] && echo "package: $(basename "$package") unpacks and runs the demo"
exit $failed
