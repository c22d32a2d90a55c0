#!/usr/bin/env bash
# Boots QEMU's emulated PC (PIIX IDE, MC146818 CMOS) with Debian's kernel and a small initramfs,
# and proves quorbel's real backends there: raw ports before any IDE driver loads, kernel-backed
# drives (SG_IO and HDIO_GET_IDENTITY) after ata_generic loads, CMOS through ports and through
# /dev/nvram. Each setup is one boot; the guest prints "CHECK NAME PASS|FAIL" lines and the
# verdict comes from those lines alone, never from QEMU's exit code.
#
#   run_suite.sh --quorbel BIN --cmos-tool BIN --ata-trace BIN --ata-model BIN --cmos-model BIN
#                --console-screen BIN --work DIR [--jobs N] [SETUP...]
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
console_screen=""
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
        --console-screen) console_screen=$2; shift 2 ;;
        --work) work=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        -*) echo "run_suite: unknown option $1" >&2; exit 2 ;;
        *) selected+=("$1"); shift ;;
    esac
done
if [ -z "$quorbel" ] || [ -z "$cmos_tool" ] || [ -z "$ata_trace" ] || [ -z "$ata_model" ] ||
    [ -z "$cmos_model" ] || [ -z "$console_screen" ] || [ -z "$work" ]; then
    echo "usage: run_suite.sh --quorbel BIN --cmos-tool BIN --ata-trace BIN --ata-model BIN" \
        "--cmos-model BIN --console-screen BIN --work DIR [--jobs N] [SETUP...]" >&2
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
for tool in qemu-system-x86_64 busybox cpio xz dpkg-deb apt-get timeout ldd objcopy mkfifo; do
    command -v "$tool" > /dev/null || cannot_run "$tool is not installed (scripts/deps.sh --tests installs it)"
done
busybox_path=$(command -v busybox)
ldd "$busybox_path" > /dev/null 2>&1 && cannot_run "$busybox_path is not statically linked (install busybox-static)"
for program in "$quorbel" "$cmos_tool" "$ata_trace" "$ata_model" "$cmos_model" "$console_screen"; do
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

# The lines --identify DRIVE --json must give, in this order, for QEMU's words: the texts, the
# geometry the disk was set up with and its size in sectors (words 60-61 and 100-103).
# expected_json DRIVE MODEL FIRMWARE SERIAL CYLINDERS HEADS SECTORS LBA_SECTORS
expected_json() {
    printf '  "source": "drive %s",\n' "$1"
    printf '  "device_kind": "ata",\n'
    printf '  "model": "%s",\n' "$2"
    printf '  "serial": "%s",\n' "$4"
    printf '  "firmware": "%s",\n' "$3"
    printf '  "default_chs": {\n'
    printf '    "cylinders": %s,\n' "$5"
    printf '    "heads": %s,\n' "$6"
    printf '    "sectors_per_track": %s\n' "$7"
    printf '  "chs_sectors": %s,\n' $(($5 * $6 * $7))
    printf '  "lba28_sectors": %s,\n' "$8"
    printf '  "lba48_sectors": %s,\n' "$8"
}

# ---------------------------------------------------------------------------------------------
# The setups: a machine, its disks and the steps the guest runs (see guest_init.sh).
# Serial numbers are "QM0000" + IDE index + 1; bytes per track are 512 × sectors per track.

# q35 comes first: it boots the most devices and runs the longest.
setup_names=(q35 disk20 disk504-cdrom disk8g-pair custom-identity)

# setup_define NAME: sets machine, drives (QEMU arguments) and writes steps/NAME.steps and the
# expected reports.
setup_define() {
    local name=$1 disks="$work/disks/$1" steps="$work/rootfs/setups/$1.steps"
    local expect="$work/rootfs/expect"
    rm -rf "$disks"
    mkdir -p "$disks"
    machine=pc
    keys=""    # set: the guest asks the host to type keys (the tui step)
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
		kernel-sgio-report-C report-kernel C ata1.00 sgio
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
		kernel-sgio-report-C report-kernel C ata1.00 sgio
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
		kernel-sgio-report-C report-kernel C ata1.00 sgio
		kernel-sgio-report-D report-kernel D ata1.01 sgio
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		kernel-hdio-report-D report-kernel D ata1.01 hdio
		kernel-default-C-is-master report-default C ata1.00
		kernel-default-D-is-slave report-default D ata1.01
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
		kernel-sgio-report-C report-kernel C ata1.00 sgio
		kernel-hdio-report-C report-kernel C ata1.00 hdio
		EOF
        ;;
    q35)
        # Today's PC: QEMU's q35 with its AHCI controller (ICH9) and two SATA disks on ports 0
        # and 1, an NVMe disk and a USB stick on an xHCI controller. Nothing decodes
        # 0x1F0-0x1F7 here: every port reads 0xFF, so --ports finds no drive; without options
        # the program reads the SATA disks through the kernel. Disk sizes and the geometry of
        # port 1 are chosen so that C and D cannot be mistaken for each other.
        machine=q35
        ata_units="--no-channel"
        keys=1
        truncate -s 504M "$disks/sata0.img"
        truncate -s 1G "$disks/sata1.img"
        truncate -s 64M "$disks/nvme.img"
        truncate -s 32M "$disks/usb.img"
        drives=(-drive "file=$disks/sata0.img,if=none,id=sata0,format=raw" -device "ide-hd,drive=sata0,bus=ide.0"
                -drive "file=$disks/sata1.img,if=none,id=sata1,format=raw"
                -device "ide-hd,drive=sata1,bus=ide.1,cyls=2080,heads=16,secs=63"
                -drive "file=$disks/nvme.img,if=none,id=nvme0,format=raw" -device "nvme,drive=nvme0,serial=NVME0001"
                -device qemu-xhci,id=xhci
                -drive "file=$disks/usb.img,if=none,id=usb0,format=raw" -device "usb-storage,bus=xhci.0,drive=usb0")
        # Each AHCI port is a bus of two IDE units to QEMU, which numbers serials over all
        # units: port 0 is QM00001, port 1 QM00003. 2080 × 16 × 63 = 2096640 sectors, 1023 MByte
        # (1023.75), on a 1 GiB disk of 2097152 sectors.
        expected_report C "QEMU HARDDISK" "2.5+" QM00001 1024 16 63 32256 1032192 504 > "$expect/q35-C.rep"
        expected_report D "QEMU HARDDISK" "2.5+" QM00003 2080 16 63 32256 2096640 1023 > "$expect/q35-D.rep"
        expected_json C "QEMU HARDDISK" "2.5+" QM00001 1024 16 63 1032192 > "$expect/q35-C.json"
        expected_json D "QEMU HARDDISK" "2.5+" QM00003 2080 16 63 2097152 > "$expect/q35-D.json"
        # QEMU's BIOS fills hd0 from the disk on AHCI port 0 as it does from the PIIX master.
        cat > "$steps" <<-'EOF'
		ata-port-trace ata-trace
		no-controller-C no-drive C
		no-controller-D no-drive D
		kernel-drivers-loaded kernel-load 3 nvme0n1
		ahci-default-C-is-port-0 report-default C ata1.00 q35-C.rep
		ahci-default-D-is-port-1 report-default D ata2.00 q35-D.rep
		ahci-identify-json-C identify-json C q35-C.json
		ahci-identify-json-D identify-json D q35-D.json
		ahci-hdio-report-C report-kernel C ata1.00 hdio q35-C.rep
		ahci-hdio-report-D report-kernel D ata2.00 hdio q35-D.rep
		nvme-is-no-ata-drive not-ata nvme
		usb-is-no-ata-drive not-ata usb
		cmos-nvram-refuses-bad-checksum cmos-refuse nvram C
		cmos-checksum-made-valid cmos-fix
		cmos-nvram-writes-type47 cmos-write nvram C 1024 16 63
		cmos-nvram-second-write-changes-nothing cmos-again nvram C
		tui-console-shows-drive-C tui C q35-C.rep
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
cp "$console_screen" "$rootfs/console_screen"
# The full-screen program on the guest's console needs the terminal description of the Linux
# console (ncurses-base) and, as on a Debian install, a UTF-8 locale (libc-bin's C.utf8).
for terminfo in /etc/terminfo /lib/terminfo /usr/share/terminfo; do
    if [ -f "$terminfo/l/linux" ]; then
        mkdir -p "$rootfs/lib/terminfo/l"
        cp "$terminfo/l/linux" "$rootfs/lib/terminfo/l/linux"
        break
    fi
done
if [ -d /usr/lib/locale/C.utf8 ]; then
    mkdir -p "$rootfs/usr/lib/locale"
    cp -r /usr/lib/locale/C.utf8 "$rootfs/usr/lib/locale/"
fi
while read -r library; do
    mkdir -p "$rootfs$(dirname "$library")"
    cp -L "$library" "$rootfs$library"
done < <(ldd "$quorbel" | grep -o '/[^ ]*')
cp "$kernel"/modules/*.ko "$kernel/modules/load-order" "$rootfs/modules/"

declare -A setup_machine setup_drives setup_ata_units setup_keys
for name in "${selected[@]}"; do
    setup_define "$name" || exit 2
    setup_machine[$name]=$machine
    setup_keys[$name]=$keys
    setup_ata_units[$name]=$ata_units
    setup_drives[$name]=$(printf '%q ' "${drives[@]}")
done
(cd "$rootfs" && find . | cpio -o -H newc --quiet) > "$work/initramfs.cpio"
echo "qemu suite: initramfs $(du -h "$work/initramfs.cpio" | cut -f1), ready after $(elapsed) s"

# ---------------------------------------------------------------------------------------------
# The boots. Each is bounded by `timeout`; serial output goes to logs/NAME.log, line by line
# as it comes, so that the host can answer the guest's requests for keys while it runs.

# send_keys NAME PID: while PID (the boot's pipeline) runs, type the keys that the guest asks
# for with "QEMU-SENDKEY KEYS" lines, in order, through QEMU's monitor on the pipes
# logs/NAME.monitor.in and .out (QEMU's "sendkey KEYS": PS/2 scan codes, as a keyboard sends).
send_keys() {
    local name=$1 pipeline=$2 log="$work/logs/$1.log" monitor="$work/logs/$1.monitor" sent=0 keys
    local commands drain
    # QEMU opens both pipes for reading and writing, so neither open here blocks; its replies
    # are drained into a file so that it never waits on a full pipe.
    exec {commands}<> "$monitor.in"
    cat "$monitor.out" > "$monitor.log" &
    drain=$!
    while kill -0 "$pipeline" 2> /dev/null; do
        while read -r keys; do
            sent=$((sent + 1))
            if [[ $keys =~ ^[a-z0-9-]+$ ]]; then
                echo "sendkey $keys" >&$commands
            else
                echo "qemu suite: $name: not a key: '$keys'" >&2
            fi
        done < <(grep '^QEMU-SENDKEY ' "$log" | tail -n +$((sent + 1)) | cut -d' ' -f2)
        sleep 0.2
    done
    exec {commands}>&-
    kill "$drain" 2> /dev/null
    wait "$drain" 2> /dev/null
}

boot() {
    local name=$1 log="$work/logs/$1.log" drives monitor=()
    eval "drives=(${setup_drives[$name]})"
    if [ -n "${setup_keys[$name]}" ]; then
        rm -f "$work/logs/$name.monitor".{in,out}
        mkfifo "$work/logs/$name.monitor.in" "$work/logs/$name.monitor.out"
        monitor=(-monitor "pipe:$work/logs/$name.monitor")
    fi
    local boot_started=$(date +%s.%N)
    # no_timer_check: the kernel's check that the IO-APIC delivers timer interrupts gives up
    # and panics when a busy host holds the emulated CPU back ("IO-APIC + timer doesn't work!",
    # seen on q35 with the host's load at 12); QEMU's timer is known to work.
    timeout -k 5 "$boot_timeout" qemu-system-x86_64 -M "${setup_machine[$name]}" -accel tcg \
        -m 256 -smp 1 -nodefaults -no-user-config -display none -serial stdio -no-reboot \
        "${monitor[@]}" -kernel "$kernel/vmlinux" -initrd "$work/initramfs.cpio" \
        -append "console=ttyS0 panic=-1 loglevel=3 no_timer_check SETUP=$name" \
        "${drives[@]}" < /dev/null 2>&1 | sed -u 's/\r//g' > "$log" &
    local pipeline=$!
    [ -n "${setup_keys[$name]}" ] && send_keys "$name" "$pipeline"
    wait "$pipeline"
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
