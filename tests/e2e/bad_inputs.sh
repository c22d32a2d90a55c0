#!/usr/bin/env bash
# Hostile inputs and a faulty machine, one row each: the exit code, the one line on standard
# error, and that no run hangs (each is stopped after 20 s) or changes the CMOS image.
set -euo pipefail
quorbel=$(realpath "$1")
data=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }
cd "$work"

cp "$data/lexar-ata-flash-card.txt" c.txt
machine() { printf '[drive.C]\nidentify = "c.txt"\n[cmos]\n%s\n' "$2" > "$1"; }
machine image.toml 'image = "cmos.bin"'
machine fifo.toml 'image = "fifo.bin"'
machine folder.toml 'image = "folder.bin"'
machine ro-nvram.toml 'device = "nvram"'
mkfifo fifo.bin
mkdir folder.bin
truncate -s 2G sparse.bin
# A CMOS device that cannot be written (114 zero bytes: a valid checksum), immutable even for root.
head -c 114 /dev/zero > nvram
chattr +i nvram
trap 'chattr -i "$work/nvram" 2>/dev/null; rm -rf "$work"' EXIT
"$quorbel" --machine image.toml --report C > /dev/null   # makes cmos.bin

# row: exit code | the line on standard error | command (run by bash in the work folder)
rows=(
  "5|quorbel: /dev/zero: an identify dump is at most 1 MiB, this one is larger|$quorbel --identify-file /dev/zero"
  "5|quorbel: sparse.bin: an identify dump is at most 1 MiB, this one is larger|$quorbel --identify-file sparse.bin"
  "5|quorbel: /dev/stdin: an identify dump is at most 1 MiB, this one is larger|yes 0000 | $quorbel --identify-file /dev/stdin"
  "5|quorbel: folder.bin: Is a directory|$quorbel --identify-file folder.bin"
  "2|quorbel: $work/fifo.bin: a CMOS image is a file of 128 bytes, this is not a regular file|$quorbel --machine fifo.toml --cmos C"
  "2|quorbel: $work/folder.bin: a CMOS image is a file of 128 bytes, this is a folder|$quorbel --machine folder.toml --report C"
  "2|quorbel: --drive-c /dev/sdx: No such file or directory|$quorbel --drive-c /dev/sdx --report C"
  "2|quorbel: --drive-d /dev/null/x: Not a directory|$quorbel --drive-d /dev/null/x --report C"
  "5|quorbel: ioperm ATA ports 0x1F0-0x1F7 (this kernel has no port access for programs): Function not implemented|strace -qq -o /dev/null -e inject=ioperm:error=ENOSYS $quorbel --ports --report C"
  "5|quorbel: ioperm ATA ports 0x1F0-0x1F7 (needs root on x86): Operation not permitted|strace -qq -o /dev/null -e inject=ioperm:error=EPERM $quorbel --ports --report C"
  "0||$quorbel --machine ro-nvram.toml --report C > /dev/null"
  "5|quorbel: writing the CMOS failed: nvram: open for writing: Operation not permitted|$quorbel --machine ro-nvram.toml --cmos C --yes"
  "5|quorbel: standard output: No space left on device|$quorbel --machine image.toml --report C > /dev/full"
)
for row in "${rows[@]}"; do
    IFS='|' read -r expected line command <<< "$row"
    # The command is the rest of the row, pipes included.
    command=${row#*|}
    command=${command#*|}
    cp cmos.bin before.bin
    code=0
    timeout 20 bash -c "$command" < /dev/null > out.txt 2> err.txt || code=$?
    [ "$code" -eq "$expected" ] || fail "$command: exit code $code, not $expected ($(cat err.txt))"
    [ "$(head -n1 err.txt)" = "$line" ] || fail "$command: said '$(head -n1 err.txt)', not '$line'"
    [ "$(wc -l < err.txt)" -le 1 ] || fail "$command: more than one line: $(cat err.txt)"
    cmp -s cmos.bin before.bin || fail "$command: the CMOS image changed"
done

# --cmos whose "CMOS has been written." cannot be printed: the image is written (the line
# would have been true), and the exit code says the output failed.
code=0
"$quorbel" --machine image.toml --cmos C > /dev/full 2> err.txt || code=$?
[ "$code" -eq 5 ] || fail "--cmos to a full device: exit code $code"
grep -qx 'quorbel: standard output: No space left on device' err.txt || fail "--cmos to a full device: $(cat err.txt)"
[ "$(od -An -tx1 -j $((0x19)) -N1 cmos.bin | tr -d ' ')" = 2f ] || fail "--cmos to a full device: type 47 not stored"
exit $failed
