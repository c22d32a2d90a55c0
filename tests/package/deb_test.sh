#!/usr/bin/env bash
# The Debian package: made with cpack, its metadata, its Depends against the libraries its
# programs need, unpacked into a scratch root (dpkg -x; nothing is installed on this machine),
# and the unpacked program run on the unpacked demo.
# usage: deb_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
top=$1
build=$2
version=$3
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
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || { fail "$library (needed by ${elf#$root}) is not on this machine"; continue; }
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null | head -1)
    owner=${owner%%:*}
    grep -qE "(^|, )$owner( |,|$)" <<<"$depends" || fail "$library comes from $owner, which Depends lacks: $depends"
  done
done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print)

check_installed
[ $failed -eq 0 ] && echo "package: $(basename "$package") unpacks and runs the demo"
exit $failed
