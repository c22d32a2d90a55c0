#!/usr/bin/env bash
# The Debian package on a machine without the build dependencies: a minimal Debian of this
# machine's release (debootstrap, kept in BUILD_DIR/chroot/base after the first run, about a
# minute and 200 MB), copied afresh for each run, where `apt-get install ./quorbel_*.deb` must
# fetch what Depends names, and the installed program must run the installed demo from any
# folder, load the system's libfinal and go again with `apt-get purge`.
# Needs root (chroot, mount) and Debian's mirror; without them it is skipped (exit 77), except
# under CI=true, where it fails.
# usage: clean_install_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
top=$1
build=$2
version=$3
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
skip() {
  if [ "${CI:-}" = true ]; then echo "FAIL (CI): $*" >&2; exit 1; fi
  echo "SKIP: $*"; exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root for chroot and mount"
command -v debootstrap > /dev/null || skip "debootstrap is not installed (scripts/deps.sh --tests)"
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$suite" ] || skip "this machine's Debian release has no code name"

cache="$build/chroot"
base="$cache/base"
root="$cache/run"
scratch=$(mktemp -d)
cleanup() {
  if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || true; fi
  # Never delete a tree that still has the machine's /proc mounted in it.
  if ! mountpoint -q "$root/proc" 2>/dev/null; then rm -rf "$root"; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

if [ ! -x "$base/usr/bin/apt-get" ]; then
  rm -rf "$base"
  mkdir -p "$cache"
  if ! debootstrap --variant=minbase "$suite" "$base" > "$scratch/debootstrap.log" 2>&1; then
    tail -5 "$scratch/debootstrap.log" >&2
    rm -rf "$base"
    skip "debootstrap of $suite failed (no mirror reachable?)"
  fi
fi
rm -rf "$root"
cp -a "$base" "$root"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" /usr/bin/env PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# No build dependency is there: no compiler, no FINAL CUT (not even its run-time library).
for package in libfinal-dev libfinal0 g++ cmake libcli11-dev; do
  status=$(in_root dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" != "install ok installed" ] || fail "$package is installed in the clean root before the package"
done

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" > cpack.log 2>&1) \
  || { cat "$scratch/cpack.log"; exit 1; }
package="quorbel_${version}_amd64.deb"
cp "$scratch/out/$package" "$root/tmp/$package"
in_root apt-get update -qq > "$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; skip "apt-get update failed in the clean root"; }
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "/tmp/$package" \
    > "$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  fail "apt-get install ./$package failed"
  exit 1
fi
grep -E '^(Setting up|Unpacking) ' "$scratch/install.log" || true
status=$(in_root dpkg-query -W -f='${Status}' libfinal0 2>/dev/null || true)
[ "$status" = "install ok installed" ] || fail "apt-get did not install libfinal0 for the package's Depends"

# The system's libfinal, from libfinal0.
libraries=$(in_root ldd /usr/bin/quorbel) || fail "ldd /usr/bin/quorbel failed"
echo "$libraries"
libfinal=$(awk '$1 ~ /^libfinal\.so\./ && $3 ~ /^\// { print $3 }' <<<"$libraries")
if [ -n "$libfinal" ]; then
  owner=$(in_root dpkg -S "$(in_root readlink -f "$libfinal")" 2>/dev/null | cut -d: -f1 || true)
  [ "$owner" = libfinal0 ] || fail "$libfinal comes from '$owner', not libfinal0"
else
  fail "ldd does not find libfinal"
fi

# The installed demo by name, from folders that have nothing to do with Quorbel.
expected="$top/tests/data/identify/wdc-ac22100h.report-c.bin"
for folder in /var/tmp /; do
  if in_root sh -c 'cd "$1" && quorbel --machine demo --report C' sh "$folder" > "$scratch/report" 2> "$scratch/error"; then
    cmp -s "$scratch/report" "$expected" || fail "from $folder: the demo's report of drive C differs from $expected"
  else
    fail "from $folder: quorbel --machine demo --report C failed: $(cat "$scratch/error")"
  fi
done
in_root sh -c 'cd /root && quorbel --machine demo --report d' > "$scratch/report-d" 2>&1 \
  || fail "quorbel --machine demo --report d failed: $(cat "$scratch/report-d")"
grep -q 'ST3160023AS' "$scratch/report-d" || fail "drive D of the installed demo is not the Seagate"
for file in /usr/share/doc/quorbel/copyright /usr/share/doc/quorbel/changelog.gz /usr/share/man/man8/quorbel.8.gz; do
  in_root test -f "$file" || fail "not installed: $file"
done

# And gone again.
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q quorbel > "$scratch/purge.log" 2>&1 \
  || { cat "$scratch/purge.log"; fail "apt-get purge quorbel failed"; }
for path in /usr/bin/quorbel /usr/share/quorbel /usr/share/doc/quorbel; do
  in_root test ! -e "$path" || fail "$path is left after apt-get purge"
done

[ $failed -eq 0 ] && echo "clean install: apt-get installs $package with libfinal0 on a bare $suite and the demo runs"
exit $failed
