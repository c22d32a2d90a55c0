#!/usr/bin/env bash
# The manual page: lint clean with groff and mandoc, the README's option list made from it, and
# the same options, exit codes and profile keys as the program.
# usage: man_page_test.sh SOURCE_DIR QUORBEL_BINARY
set -euo pipefail
top=$1
binary=$2
page="$top/docs/quorbel.8"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

warnings=$(groff -man -ww -z "$page" 2>&1) || fail "groff exited non-zero"
[ -z "$warnings" ] || fail "groff -man -ww -z: $warnings"
warnings=$(mandoc -T lint -W style "$page" 2>&1) || fail "mandoc -T lint: $warnings"
[ -z "$warnings" ] || fail "mandoc -T lint: $warnings"
rendered=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || fail "man -l failed"
[ -z "$rendered" ] || fail "man -l: $rendered"

"$top/scripts/readme_options.sh" --check || fail "README.md option list"

# Every option of --help is in OPTIONS, and OPTIONS has no option the program lacks.
help_options=$("$binary" --help | grep -oE '^ +(-h, ?)?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u)
page_options=$(awk '/^\.SH OPTIONS/ { inside = 1; next } /^\.SH / { inside = 0 }
  inside && previous ~ /^\.TP/ { print } { previous = $0 }' "$page" \
  | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' | grep -oE -- '--[a-z-]+' | sort -u)
[ -n "$help_options" ] || fail "no options read from --help"
if [ "$help_options" != "$page_options" ]; then
  fail "options of --help and of the manual page differ:"
  diff <(echo "$help_options") <(echo "$page_options") >&2 || true
fi

# Every exit code has its entry under EXIT STATUS.
exit_section=$(awk '/^\.SH EXIT STATUS/ { inside = 1; next } /^\.SH / { inside = 0 } inside' "$page")
for code in $(grep -oE '= [0-9]+,' "$top/src/app/core/exit_codes.h" | grep -oE '[0-9]+'); do
  grep -qxE "\.B $code" <<<"$exit_section" || fail "exit code $code is not under EXIT STATUS"
done
[ "$(grep -c '= [0-9]*,' "$top/src/app/core/exit_codes.h")" -ge 6 ] || fail "exit codes not read"

# Every key the profile reader knows is described.
profile_section=$(awk '/^\.SH MACHINE PROFILES/ { inside = 1; next } /^\.SH / { inside = 0 } inside' "$page" | sed 's/\\-/-/g')
keys=$(grep -oE 'only_keys\([^{]*\{[^}]*\}' "$top/src/pc/machine/machine_profile.cpp" | grep -oE '"[a-z-]+"' | tr -d '"' | sort -u)
[ "$(wc -w <<<"$keys")" -ge 12 ] || fail "profile keys not read from machine_profile.cpp: $keys"
for key in $keys; do
  grep -qE "(^|[][ .])$key([][ .]|$)" <<<"$profile_section" || fail "profile key '$key' is not under MACHINE PROFILES"
done

[ $failed -eq 0 ] && echo "manual page: lint clean, README and program agree"
exit $failed
