#!/usr/bin/env bash
# The CMOS update of an image file under faults: a signal at every lock, write, fsync and
# rename of the sequence (strace fault injection), an error at a write, fsync and rename, and
# two writers at once. After each run the image must hold a valid checksum (the old image or the whole new one), and the
# next run must succeed and leave no temporary file behind.
set -euo pipefail
ulimit -c 0   # SIGQUIT would write a core file at every kill point
quorbel=$1
data=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

cp "$data/lexar-ata-flash-card.txt" "$work/c.txt"
printf '[drive.C]\nidentify = "c.txt"\n[drive.D]\nidentify = "c.txt"\n[cmos]\nimage = "cmos.bin"\n' > "$work/m.toml"

# "ok", or what is wrong with the image: its size, or its checksum over 0x10-0x2D at 0x2E.
check_image() {
    local size bytes sum=0 index
    size=$(stat -c %s "$1")
    [ "$size" -eq 128 ] || { echo "size $size"; return; }
    read -r -a bytes <<< "$(od -An -v -tu1 "$1" | tr -s ' \n' ' ')"
    for index in $(seq $((0x10)) $((0x2D))); do
        sum=$((sum + bytes[index]))
    done
    if [ $((sum & 0xFFFF)) -eq $((bytes[0x2E] << 8 | bytes[0x2F])) ]; then
        echo ok
    else
        echo "checksum $sum stored $((bytes[0x2E] << 8 | bytes[0x2F]))"
    fi
}
fresh_image() { rm -f "$work/cmos.bin" "$work"/.cmos.bin.tmp-*; "$quorbel" --machine "$work/m.toml" --report C > /dev/null; }
temporaries() { find "$work" -maxdepth 1 -name '.cmos.bin.tmp-*' | wc -l; }

# How often one update makes each call: every one of them is a kill point (flock: before the
# signals are held; fsync: the image's and its folder's).
fresh_image
calls=(flock write fsync rename)
strace -f -qq -o "$work/trace" -e trace="$(IFS=,; echo "${calls[*]}")" "$quorbel" --machine "$work/m.toml" --cmos C > /dev/null
declare -A made
for call in "${calls[@]}"; do
    made[$call]=$(grep -c "^[0-9]* *$call(" "$work/trace" || true)
done
[ "${made[rename]}" -eq 1 ] || fail "one update renamed ${made[rename]} times, not once"

points=0
damaged=0
for signal in INT TERM HUP QUIT KILL; do
    for call in "${calls[@]}"; do
        for when in $(seq 1 "${made[$call]}"); do
            fresh_image
            points=$((points + 1))
            code=0
            # In a subshell of its own, so that bash does not report the signal's end.
            (strace -f -qq -o /dev/null -e trace=$call -e inject=$call:signal=$signal:when=$when \
                "$quorbel" --machine "$work/m.toml" --cmos C > /dev/null 2>&1; exit $?) 2> /dev/null || code=$?
            state=$(check_image "$work/cmos.bin")
            if [ "$state" != ok ]; then
                damaged=$((damaged + 1))
                fail "SIG$signal at $call $when: image $state"
            fi
            code=0
            "$quorbel" --machine "$work/m.toml" --cmos D > /dev/null 2> "$work/err" || code=$?
            [ "$code" -eq 0 ] || fail "SIG$signal at $call $when: the next --cmos exit code $code: $(cat "$work/err")"
            [ "$(temporaries)" -eq 0 ] || fail "SIG$signal at $call $when: temporary files stay after the next run"
        done
    done
done
echo "kill points: $points (flock ${made[flock]}, write ${made[write]}, fsync ${made[fsync]}, rename ${made[rename]}; 5 signals), damaged images: $damaged"

# A failed write or rename: exit 5 with the cause, the old image untouched.
for call in write rename fsync; do
    fresh_image
    cp "$work/cmos.bin" "$work/before.bin"
    code=0
    strace -f -qq -o /dev/null -e trace=$call -e inject=$call:error=EIO:when=1 \
        "$quorbel" --machine "$work/m.toml" --cmos C > "$work/out" 2> "$work/err" || code=$?
    [ "$code" -eq 5 ] || fail "EIO at $call: exit code $code"
    grep -q 'cmos.bin.*Input/output error' "$work/err" || fail "EIO at $call: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "EIO at $call: success shown: $(cat "$work/out")"
    cmp -s "$work/cmos.bin" "$work/before.bin" || fail "EIO at $call: the image changed"
    [ "$(temporaries)" -eq 0 ] || fail "EIO at $call: a temporary file stays"
done

# Two writers at once: both exit 0 and both updates are in the image.
rounds=${QUORBEL_CONCURRENT_ROUNDS:-30}
lost=0
for round in $(seq 1 "$rounds"); do
    fresh_image
    c=0; d=0
    "$quorbel" --machine "$work/m.toml" --cmos C > /dev/null 2>&1 & pid_c=$!
    "$quorbel" --machine "$work/m.toml" --cmos D > /dev/null 2>&1 & pid_d=$!
    wait $pid_c || c=$?
    wait $pid_d || d=$?
    types=$(od -An -tx1 -j $((0x12)) -N1 "$work/cmos.bin" | tr -d ' ')
    if [ "$c" -ne 0 ] || [ "$d" -ne 0 ] || [ "$types" != ff ] || [ "$(check_image "$work/cmos.bin")" != ok ]; then
        lost=$((lost + 1))
        fail "round $round: exit codes $c and $d, register 0x12 = $types"
    fi
done
echo "concurrent writers: $rounds rounds, $lost with an update lost or refused"
exit $failed
