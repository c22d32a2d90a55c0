#!/usr/bin/env bash
# `cmake --install` into a scratch prefix, then the installed program on the installed demo.
# usage: install_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
top=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
source "$top/tests/package/installed_demo.sh"

root="$scratch/root"
prefix=/opt/quorbel
cmake --install "$build" --prefix "$root$prefix" > "$scratch/install.log" || { cat "$scratch/install.log"; exit 1; }
check_installed
[ $failed -eq 0 ] && echo "install: the installed program runs the installed demo"
exit $failed
