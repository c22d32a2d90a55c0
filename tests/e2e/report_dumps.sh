#!/usr/bin/env bash
# Runs the real binary on every identify dump in tests/data/identify: `--report C` must give the
# expected report's bytes; an absent or refusing drive must say so on stderr and exit 3.
set -euo pipefail
quorbel=$1
data=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

for expected in "$data"/*.report-c.bin; do
    name=$(basename "$expected" .report-c.bin)
    printf '[drive.C]\nidentify = "%s"\n' "$data/$name.txt" > "$work/machine.toml"
    code=0
    "$quorbel" --machine "$work/machine.toml" --report C > "$work/out.bin" || code=$?
    if [ "$code" -ne 0 ]; then
        echo "FAIL $name: exit code $code"; failed=1; continue
    fi
    if cmp -s "$work/out.bin" "$expected"; then
        echo "ok   $name"
    else
        echo "FAIL $name: report differs"; cmp "$work/out.bin" "$expected" || true; failed=1
    fi
done

# No answer: absent slave, an ATAPI unit, a PC without a controller at 0x1F0.
check_no_drive() {
    local label=$1 letter=$2 profile=$3 code=0
    printf '%b' "$profile" > "$work/machine.toml"
    "$quorbel" --machine "$work/machine.toml" --report "$letter" > "$work/out.bin" 2> "$work/err.txt" || code=$?
    if [ "$code" -eq 3 ] && [ ! -s "$work/out.bin" ] && [ "$(cat "$work/err.txt")" = "No response from Drive [$letter] !" ]; then
        echo "ok   $label"
    else
        echo "FAIL $label: exit $code, stderr '$(cat "$work/err.txt")'"; failed=1
    fi
}
check_no_drive "absent slave" D "[drive.C]\nidentify = \"$data/wdc-ac22100h.txt\"\n"
check_no_drive "ATAPI master" C "[drive.C]\nidentify = \"$data/plextor-px-116a.txt\"\ntype = \"atapi\"\n"
check_no_drive "no controller" C "[ata]\ncontroller = \"none\"\n[drive.C]\nidentify = \"$data/wdc-ac22100h.txt\"\n"
exit $failed
