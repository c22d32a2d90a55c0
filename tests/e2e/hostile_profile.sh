#!/usr/bin/env bash
# Profiles a careless or hostile user might give: each ends at once with exit 2 and one line
# naming the file and the cause; nothing is written to standard output.
set -uo pipefail
binary=$1
data=$(cd "$(dirname "$0")/../data/identify" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

printf 'a=1="\xce\xba"\n' > kappa.toml
printf '[t]\na=1="\xce\xba"\n' > kappa-table.toml
printf 'a={b=1,c=1="\xce\xba"}\n' > kappa-inline.toml
printf 'environment = "dos\x92"\n' > latin1.toml
mkdir dir.toml
truncate -s 2G sparse.toml

failures=0
check() {   # profile, exit code, the line on standard error
    local profile=$1 code=$2 line=$3 got status
    got=$(timeout 20 "$binary" --machine "$profile" --report C 2>err.txt >out.txt)
    status=$?
    if [ "$status" -ne "$code" ] || [ "$(cat err.txt)" != "$line" ] || [ -s out.txt ]; then
        echo "FAIL --machine $profile: exit $status (want $code), stderr '$(cat err.txt)' (want '$line'), stdout $(wc -c < out.txt) bytes"
        failures=$((failures + 1))
    fi
}

check /dev/zero 2 "quorbel: machine profile /dev/zero: larger than 1 MiB, which no profile is"
check sparse.toml 2 "quorbel: machine profile sparse.toml: larger than 1 MiB, which no profile is"
check dir.toml 2 "quorbel: machine profile dir.toml: Is a directory"
check . 2 "quorbel: machine profile .: Is a directory"
check kappa.toml 2 "quorbel: $work/kappa.toml:1: invalid line format"
check kappa-table.toml 2 "quorbel: $work/kappa-table.toml:2: invalid line format"
check kappa-inline.toml 2 "quorbel: $work/kappa-inline.toml:1: missing table separator \`,\`"
check latin1.toml 2 "quorbel: $work/latin1.toml:1: not UTF-8 text"

# A byte-order mark at the start is skipped: the profile works.
cp "$data/wdc-ac22100h.txt" c.txt
printf '\xef\xbb\xbf[drive.C]\nidentify = "c.txt"\n' > bom.toml
if ! "$binary" --machine bom.toml --report C 2>err.txt | grep -q "Cylinders"; then
    echo "FAIL --machine bom.toml: $(cat err.txt)"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "all hostile profiles refused as they should be"
exit "$failures"
