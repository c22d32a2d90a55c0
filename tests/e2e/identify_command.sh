#!/usr/bin/env bash
# Runs the real binary's --identify and --identify-file on every dump in tests/data/identify:
# the probe path and the dump path must list the same block, --json must carry the model, and
# failures must say what failed with the right exit code.
set -euo pipefail
quorbel=$1
data=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

for dump in "$data"/*.txt; do
    case "$dump" in *.hdparm.txt) continue ;; esac
    name=$(basename "$dump" .txt)
    model=$(grep -m1 'Model Number:' "$data/$name.hdparm.txt" | sed 's/.*Model Number: *//; s/ *$//')
    printf '[drive.C]\nidentify = "%s"\n' "$dump" > "$work/machine.toml"
    code=0
    "$quorbel" --identify-file "$dump" > "$work/file.txt" || code=$?
    [ "$code" -eq 0 ] || { fail "$name: --identify-file exit code $code"; continue; }
    code=0
    "$quorbel" --machine "$work/machine.toml" --identify C > "$work/probe.txt" 2> "$work/err.txt" || code=$?
    if [ "$code" -eq 0 ]; then
        # Only the source line differs: the probe gives back the words as the drive sent them.
        diff <(sed 1,3d "$work/file.txt") <(sed 1,3d "$work/probe.txt") > /dev/null \
            || fail "$name: --identify C and --identify-file list different blocks"
    elif [ "$name" = plextor-px-116a ] && [ "$code" -eq 3 ] \
        && grep -qx 'No response from Drive \[C\] !' "$work/err.txt"; then
        : # the packet device aborts IDENTIFY DEVICE: no block to list, as the probe says
    else
        fail "$name: --identify C exit code $code"
    fi
    grep -q "^Model\.*: $model\$" "$work/file.txt" || fail "$name: no model line '$model'"
    "$quorbel" --identify-file "$dump" --json > "$work/out.json" || fail "$name: --json failed"
    grep -q "\"model\": \"$model\"" "$work/out.json" || fail "$name: JSON has no model '$model'"
    grep -q '"raw_words": \[' "$work/out.json" || fail "$name: JSON has no raw_words"
    echo "ok   $name"
done

code=0
"$quorbel" --identify-file "$work/missing.txt" > /dev/null 2> "$work/err.txt" || code=$?
[ "$code" -eq 5 ] && grep -q "missing.txt: No such file or directory" "$work/err.txt" \
    || fail "missing dump: exit $code, stderr '$(cat "$work/err.txt")'"

printf '[drive.C]\nidentify = "%s"\n' "$data/wdc-ac22100h.txt" > "$work/machine.toml"
code=0
"$quorbel" --machine "$work/machine.toml" --identify D > "$work/out.txt" 2> "$work/err.txt" || code=$?
[ "$code" -eq 3 ] && grep -qx 'No response from Drive \[D\] !' "$work/err.txt" && [ ! -s "$work/out.txt" ] \
    || fail "absent drive D: exit $code, stderr '$(cat "$work/err.txt")'"

exit $failed
