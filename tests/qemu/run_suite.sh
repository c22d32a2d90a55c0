#!/usr/bin/env bash
# Boots QEMU's emulated PC (PIIX IDE, MC146818 CMOS) with Debian's kernel and a small initramfs,
# and proves quorbel's real backends there: raw ports before any IDE driver loads, kernel-backed
# drives (SG_IO and HDIO_GET_IDENTITY) after ata_generic loads, CMOS through ports and through
# /dev/nvram. Each setup is one boot; the guest prints "CHECK NAME PASS|FAIL" lines and the
# verdict comes from those lines alone, never from QEMU's exit code.
#
#   run_suite.sh --quorbel BIN --cmos-tool BIN --ata-trace BIN --ata-model BIN --cmos-model BIN
#                --work DIR [--jobs N] [SETUP...]
#
# Besides the program's own checks, each setup traces a fixed sequence of ATA port accesses on
# QEMU's IDE before any driver loads (and one setup a sequence of CMOS accesses); the host runs
# the same sequences on quorbel's emulated AT (ata_trace_model, cmos_trace_model) and the
# listings must be equal: the emulated AT behaves as QEMU's PC does.
#
# Exit 0: every check passed; 1: a check failed or a guest did not finish; 77: this host
# cannot run the suite (no QEMU, no kernel), which CTest reports as skipped. Under CI
# (CI=true) a host that cannot run the suite is a failure, so it is never skipped there.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quorbel=""
cmos_tool=""
ata_trace=""
ata_model=""
cmos_model=""
work=""
jobs=2
boot_timeout=150   # seconds; a boot takes 4-10 s on an idle 2-core host, 50 s seen under heavy load
selected=()
while [ $# -gt 0 ]; do
    case $1 in
        --quorbel) quorbel=$2; shift 2 ;;
        --cmos-tool) cmos_tool=$2; shift 2 ;;
        --ata-trace) ata_trace=$2; shift 2 ;;
        --ata-model) ata_model=$2; shift 2 ;;
        --cmos-model) cmos_model=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        -*) echo "run_suite: unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done
if [ -z "$quorbel" ] || [ -z "$cmos_tool" ] || [ -z "$ata_trace" ] || [ -z "$ata_model" ] ||
    [ -z "$cmos_model" ] || [ -z "$work" ]; then
    echo "usage: run_suite.sh --quorbel BIN --cmos-tool BIN --ata-trace BIN --ata-model BIN" \
        "--cmos-model BIN --work DIR [--jobs N] [SETUP...]" >&2
    exit 2
fi

started=$(date +%s.%N)
elapsed() { echo "$(date +%s.%N) $started" | awk '{ printf "%.1f", $1 - $2 }'; }

cannot_run() {
    echo "qemu suite: SKIPPED: $*"
    if [ "${CI:-}" = true ]; then
        echo "qemu suite: CI must run this suite; failing instead of skipping"
        exit 1
    fi
    exit 77
}

# ---------------------------------------------------------------------------------------------
# What the host needs.

[ "$(uname -m)" = x86_64 ] || cannot_run "the guest is an x86_64 PC and quorbel is built for $(uname -m)"
for tool in qemu-system-x86_64 busybox cpio xz dpkg-deb apt-get timeout ldd objcopy; do
    command -v "$tool" > /dev/null || cannot_run "$tool is not installed (scripts/deps.sh --tests installs it)"
done
busybox_path=$(command -v busybox)
ldd "$busybox_path" > /dev/null 2>&1 && cannot_run "$busybox_path is not statically linked (install busybox-static)"
for program in "$quorbel" "$cmos_tool" "$ata_trace" "$ata_model" "$cmos_model"; do
    [ -x "$program" ] || { echo "qemu suite: $program: not built"; exit 1; }
done

mkdir -p "$work"
work=$(cd "$work" && pwd)
kernel=$("$here/fetch_kernel.sh" "$work/cache") || cannot_run "Debian's kernel could not be fetched (see above)"
echo "qemu suite: kernel $(cat "$kernel/package") ($(cat "$kernel/release")), $(qemu-system-x86_64 --version | head -1)"

# ---------------------------------------------------------------------------------------------
# The reports a careful reading of QEMU's identify words gives. Every QEMU disk has word 0 =
# 0x0040 (bit 6: "Fixed harddisk"; bits 1, 2, 3 clear: no suffix; bits 8-10 clear: speed "Not
# specified"), word 5 = 512, word 20 = 3, word 21 = 512 sectors of buffer, word 22 = 4 ECC
# bytes. Its text areas are padded with blanks, never zeros, so the texts keep their full
# length: 40 characters of model, 8 of firmware, 20 of serial number.

# expected_report DRIVE MODEL FIRMWARE SERIAL CYLINDERS HEADS SECTORS BYTES_PER_TRACK TOTAL MBYTE
expected_report() {
    printf 'Drive information for [%s]:\r\n' "$1"
    printf '==========================\r\n\r\n'
    printf 'Media Type...........: Fixed harddisk\r\n'
    printf 'Cylinders............: %s\r\n' "$5"
    printf 'Heads................: %s\r\n' "$6"
    printf 'Sectors per Head.....: %s\r\n' "$7"
    printf 'Bytes per Sector.....: 512\r\n'
    printf 'Bytes per Head.......: %s\r\n' "$8"
    printf 'Sectors Total........: %s\r\n' "$9"
    printf 'Capacity (MByte).....: %s\r\n\r\n' "${10}"
    printf 'Controller Type......: Dual ported multiple sector read-ahead buffer\r\n'
    printf 'Controller Model.....: %-40s\r\n' "$2"
    printf 'Controller Revision..: %-8s\r\n' "$3"
    printf 'Serial Number........: %-20s\r\n' "$4"
    printf 'Buffer (Sectors).....: 512\r\n'
    printf 'Number of ECC-Bytes..: 4\r\n'
    printf 'Transfer speed.......: Not specified\r\n'
}

# ---------------------------------------------------------------------------------------------
# The setups: a machine, its disks and the steps the guest runs (see guest_init.sh).
# Serial numbers are "QM0000" + IDE index + 1; bytes per track are 512 × sectors per track.

setup_names=(disk20 disk504-cdrom disk8g-pair custom-identity q35)

# setup_define NAME: sets machine, drives (QEMU arguments) and writes steps/NAME.steps and the
# expected reports.
setup_define() {
    local name=$1 disks="$work/disks/$1" steps="$work/rootfs/setups/$1.steps"
    local expect="$work/rootfs/expect"
    rm -rf "$disks"
    mkdir -p "$disks"
    machine=pc
    drives=()
    ata_units="disk absent"   # what sits at master and slave, for the emulated channel
    case $name in
    disk20)
        truncate -s 20M "$disks/master.img"
        drives=(-drive "file=$disks/master.img,if=ide,format=raw,index=0")
        # 40 × 16 × 63 = 40320 sectors, 19 MByte (40320 / 2048 = 19.7).
        expected_report C "QEMU HARDDISK" "2.5+" QM00001 40 16 63 32256 40320 19 > "$expect/disk20-C.rep"
        # QEMU's BIOS stores hd0 as 40/16/wpcomp 0xFFFF/control 0xC8/landing 40/63 with the sum of
        # 0x10-0x2D at 0x070A; type 47 keeps 0x12 = 0xF0 and 0x19 = 0x2F, writes control 0 and
        # landing 0xFFFF: sum + (0xFF - 0x28) + 0xFF - 0xC8 = 0x0818.
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		cmos-port-trace cmos-trace
		raw-report-C report-ports C disk20-C.rep
		absent-slave-D no-drive D
		cmos-ports-refuses-bad-checksum cmos-refuse ports C
		cmos-checksum-made-valid cmos-fix
		cmos-ports-writes-type47 cmos-write ports C 40 16 63
		cmos-ports-register-values cmos-bytes ports 12=f0 19=2f 1a=00 1b=28 1c=00 1d=10 1e=ff 1f=ff 20=00 21=ff 22=ff 23=3f 2e=08 2f=18
		cmos-ports-second-write-changes-nothing cmos-again ports C
		kernel-ata-generic-loaded kernel-load 1
		kernel-sgio-report-C report-kernel C ata1.00
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		EOF
        ;;
    disk504-cdrom)
        truncate -s 504M "$disks/master.img"
        truncate -s 4M "$disks/cdrom.iso"
        drives=(-drive "file=$disks/master.img,if=ide,format=raw,index=0"
                -drive "file=$disks/cdrom.iso,if=ide,format=raw,index=1,media=cdrom")
        ata_units="disk atapi"
        # 1024 × 16 × 63 = 1032192 sectors, exactly 504 MByte.
        expected_report C "QEMU HARDDISK" "2.5+" QM00001 1024 16 63 32256 1032192 504 > "$expect/disk504-C.rep"
        # The ATAPI slave aborts IDENTIFY DRIVE (status 0x41, error 0x04) and never raises DRQ.
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		raw-report-C report-ports C disk504-C.rep
		cdrom-slave-D no-drive D
		cmos-ports-refuses-bad-checksum cmos-refuse ports C
		cmos-checksum-made-valid cmos-fix
		cmos-ports-writes-type47 cmos-write ports C 1024 16 63
		cmos-ports-second-write-changes-nothing cmos-again ports C
		cmos-checksum-invalid-again cmos-restore
		kernel-ata-generic-loaded kernel-load 1
		kernel-sgio-report-C report-kernel C ata1.00
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		cmos-nvram-refuses-bad-checksum cmos-refuse nvram C
		cmos-checksum-made-valid-again cmos-fix
		cmos-nvram-writes-type47 cmos-write nvram C 1024 16 63
		cmos-nvram-second-write-changes-nothing cmos-again nvram C
		cmos-nvram-same-registers-as-ports cmos-same ports nvram
		EOF
        ;;
    disk8g-pair)
        truncate -s 8G "$disks/master.img"
        truncate -s 8G "$disks/slave.img"
        drives=(-drive "file=$disks/master.img,if=ide,format=raw,index=0"
                -drive "file=$disks/slave.img,if=ide,format=raw,index=1")
        ata_units="disk disk"
        # CHS stops at 16383 × 16 × 63 = 16514064 sectors, 8063 MByte (16514064 / 2048 = 8063.5).
        expected_report C "QEMU HARDDISK" "2.5+" QM00001 16383 16 63 32256 16514064 8063 > "$expect/disk8g-C.rep"
        expected_report D "QEMU HARDDISK" "2.5+" QM00002 16383 16 63 32256 16514064 8063 > "$expect/disk8g-D.rep"
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		raw-report-C report-ports C disk8g-C.rep
		raw-report-D report-ports D disk8g-D.rep
		cmos-ports-refuses-bad-checksum-D cmos-refuse ports D
		cmos-checksum-made-valid cmos-fix
		cmos-ports-writes-type47-D cmos-write ports D 16383 16 63
		cmos-ports-second-write-changes-nothing-D cmos-again ports D
		kernel-ata-generic-loaded kernel-load 2
		kernel-sgio-report-C report-kernel C ata1.00
		kernel-sgio-report-D report-kernel D ata1.01
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		kernel-hdio-report-D report-kernel D ata1.01 hdio
		kernel-default-C-is-master report-default C
		kernel-default-D-is-slave report-default D
		EOF
        ;;
    custom-identity)
        truncate -s 20M "$disks/master.img"
        drives=(-drive "file=$disks/master.img,if=none,id=d0,format=raw"
                -device "ide-hd,drive=d0,bus=ide.0,unit=0,model=TESTMODEL-XYZ-0123,serial=SN-ABC-42,ver=FW1.23,cyls=615,heads=4,secs=17")
        # 615 × 4 × 17 = 41820 sectors, 20 MByte; 17 × 512 = 8704 bytes per track.
        expected_report C "TESTMODEL-XYZ-0123" "FW1.23" SN-ABC-42 615 4 17 8704 41820 20 > "$expect/custom-C.rep"
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		raw-report-C report-ports C custom-C.rep
		absent-slave-D no-drive D
		kernel-ata-generic-loaded kernel-load 1
		kernel-sgio-report-C report-kernel C ata1.00
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		EOF
        ;;
    q35)
        # Nothing decodes 0x1F0-0x1F7 on this machine: every port reads 0xFF. Its one disk sits
        # on the AHCI controller, out of the probe's reach.
        machine=q35
        ata_units="--no-channel"
        truncate -s 20M "$disks/ahci.img"
        drives=(-drive "file=$disks/ahci.img,if=none,id=a0,format=raw" -device "ide-hd,drive=a0,bus=ide.0")
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		no-controller-C no-drive C
		no-controller-D no-drive D
		EOF
        ;;
    *)
        echo "qemu suite: no setup named $name" >&2
        return 1
        ;;
    esac
}

if [ ${#selected[@]} -eq 0 ]; then
    selected=("${setup_names[@]}")
fi

# ---------------------------------------------------------------------------------------------
# The initramfs: busybox, /init, quorbel with its shared libraries, the CMOS helper, the
# modules, the steps and the expected reports.

rootfs="$work/rootfs"
rm -rf "$rootfs" "$work/logs"
mkdir -p "$rootfs"/{bin,dev,proc,sys,tmp,setups,expect,modules} "$work/logs"
cp "$busybox_path" "$rootfs/bin/busybox"
cp "$here/guest_init.sh" "$rootfs/init"
chmod 0755 "$rootfs/init"
# Stripped, the guest's image is half the size and unpacks faster.
objcopy --strip-all "$quorbel" "$rootfs/quorbel"
cp "$cmos_tool" "$rootfs/cmos_tool"
cp "$ata_trace" "$rootfs/ata_trace"
while read -r library; do
    mkdir -p "$rootfs$(dirname "$library")"
    cp -L "$library" "$rootfs$library"
done < <(ldd "$quorbel" | grep -o '/[^ ]*')
cp "$kernel"/modules/*.ko "$kernel/modules/load-order" "$rootfs/modules/"

declare -A setup_machine setup_drives setup_ata_units
for name in "${selected[@]}"; do
    setup_define "$name" || exit 2
    setup_machine[$name]=$machine
    setup_ata_units[$name]=$ata_units
    setup_drives[$name]=$(printf '%q ' "${drives[@]}")
done
(cd "$rootfs" && find . | cpio -o -H newc --quiet) > "$work/initramfs.cpio"
echo "qemu suite: initramfs $(du -h "$work/initramfs.cpio" | cut -f1), ready after $(elapsed) s"

# ---------------------------------------------------------------------------------------------
# The boots. Each is bounded by `timeout`; serial output goes to logs/NAME.log.

boot() {
    local name=$1 log="$work/logs/$1.log" drives
    eval "drives=(${setup_drives[$name]})"
    local boot_started=$(date +%s.%N)
    timeout -k 5 "$boot_timeout" qemu-system-x86_64 -M "${setup_machine[$name]}" -accel tcg \
        -m 256 -smp 1 -nodefaults -no-user-config -display none -serial stdio -no-reboot \
        -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
        -append "console=ttyS0 panic=-1 loglevel=3 SETUP=$name" \
        "${drives[@]}" < /dev/null 2>&1 | tr -d '\r' > "$log"
    echo "$(date +%s.%N) $boot_started" | awk '{ printf "%.1f\n", $1 - $2 }' > "$work/logs/$name.seconds"
}

running=0
for name in "${selected[@]}"; do
    boot "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
done
wait

# ---------------------------------------------------------------------------------------------
# The verdict, from the guest's markers only.

passed=0
failed=0

# compare_trace SETUP KIND CHECK MODEL ARGS...: the guest's KIND trace against MODEL's listing.
compare_trace() {
    local name=$1 kind=$2 check=$3 model=$4 base="$work/logs/$1.${2,,}"
    shift 4
    sed -n "/^$kind-TRACE-BEGIN\$/,/^$kind-TRACE-END\$/p" "$work/logs/$name.log" | sed '1d;$d' > "$base.qemu-trace"
    if [ ! -s "$base.qemu-trace" ]; then
        echo "FAIL $name/$check: no $kind trace from the guest"
        failed=$((failed + 1))
    elif "$model" "$base.qemu-trace" "$@" > "$base.model-trace" &&
        diff -u --label "QEMU ($name)" --label "emulated AT" "$base.qemu-trace" "$base.model-trace" \
            > "$base.trace-diff"; then
        echo "PASS $name/$check"
        passed=$((passed + 1))
    else
        cat "$base.trace-diff"
        echo "FAIL $name/$check: the emulated AT answers differently (diff above)"
        failed=$((failed + 1))
    fi
}

for name in "${selected[@]}"; do
    log="$work/logs/$name.log"
    echo
    echo "======== $name (-M ${setup_machine[$name]}, $(cat "$work/logs/$name.seconds") s) ========"
    cat "$log"
    echo "-------- $name: verdict"
    while read -r check _; do
        [ -z "$check" ] && continue
        if grep -qx "CHECK $check PASS" "$log"; then
            echo "PASS $name/$check"
            passed=$((passed + 1))
        else
            reason=$(grep -m1 "^CHECK $check FAIL" "$log" | sed "s/^CHECK $check FAIL: //")
            echo "FAIL $name/$check: ${reason:-no marker from the guest}"
            failed=$((failed + 1))
        fi
    done < "$rootfs/setups/$name.steps"
    # The same port sequences on the emulated AT, set up as this machine is.
    compare_trace "$name" ATA emulated-channel-matches-qemu "$ata_model" ${setup_ata_units[$name]}
    if grep -q ' cmos-trace$' "$rootfs/setups/$name.steps"; then
        compare_trace "$name" CMOS emulated-cmos-matches-qemu "$cmos_model"
    fi
    if ! grep -qx "QEMU-GUEST-END $name" "$log"; then
        echo "FAIL $name/guest-finished: the guest did not reach its end (timeout or panic)"
        failed=$((failed + 1))
    fi
done

echo
echo "qemu suite: ${#selected[@]} boots, $(elapsed) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
