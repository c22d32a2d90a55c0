#!/bin/busybox sh
# /init of the QEMU guest: runs the steps of one setup (/setups/$SETUP.steps, one check a line:
# "NAME STEP ARGS...") and prints a marker for each on the serial console:
#   CHECK NAME PASS            or   CHECK NAME FAIL: why
# then "QEMU-GUEST-END SETUP" and powers off. The host decides from these lines alone.
# SETUP comes from the kernel command line (unknown KEY=value words become init's environment).

/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp
cd /tmp || exit 1

uptime_now() { cut -d' ' -f1 /proc/uptime; }
echo "QEMU-GUEST-START ${SETUP:-none} kernel $(uname -r), /init at $(uptime_now) s"

quorbel() { /quorbel "$@"; }
show() { sed 's/\r$//; s/^/    | /'; }   # indent a program's output in the log

pass() { echo "CHECK $check PASS"; }
fail() { echo "CHECK $check FAIL: $*"; }

# Runs quorbel with the given arguments: standard output goes to /tmp/out, standard error to
# /tmp/err, the exit code to $code, and all of it is shown in the log.
run_quorbel() {
    echo "  \$ quorbel $*"
    quorbel "$@" < /dev/null > /tmp/out 2> /tmp/err
    code=$?
    show < /tmp/out
    show < /tmp/err
    echo "    (exit $code)"
}

dump_cmos() {   # dump_cmos FILE: all 128 registers, kept in FILE and shown in the log
    /cmos_tool dump > "$1" || return 1
    [ -f /tmp/cmos-boot.dump ] || cp "$1" /tmp/cmos-boot.dump
    show < "$1"
}

backend_options() {   # the options that pick the CMOS path: real ports or the kernel's /dev/nvram
    case $1 in
        ports) echo "--ports" ;;
        nvram) echo "" ;;
    esac
}

# ata-trace: the fixed port sequence on QEMU's IDE, listed for the host to compare.
step_ata_trace() {
    echo "ATA-TRACE-BEGIN"
    /ata_trace > /tmp/ata.trace
    local status=$?
    cat /tmp/ata.trace
    echo "ATA-TRACE-END"
    if [ $status != 0 ]; then fail "exit $status"; return; fi
    pass
}

# cmos-trace: the fixed CMOS port sequence on QEMU's RTC, listed for the host to compare.
step_cmos_trace() {
    echo "CMOS-TRACE-BEGIN"
    /cmos_tool trace > /tmp/cmos.trace
    local status=$?
    cat /tmp/cmos.trace
    echo "CMOS-TRACE-END"
    if [ $status != 0 ]; then fail "exit $status"; return; fi
    pass
}

# report-ports DRIVE EXPECTED: the raw-port report, byte for byte as expected.
step_report_ports() {
    run_quorbel --ports --report "$1"
    cp /tmp/out "/tmp/ports-$1.rep"
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! cmp "/tmp/out" "/expect/$2"; then
        echo "  expected:"; show < "/expect/$2"
        fail "the report differs from /expect/$2"; return
    fi
    pass
}

# no-drive DRIVE: no block, the error text and exit 3.
step_no_drive() {
    run_quorbel --ports --report "$1"
    if [ "$code" != 3 ]; then fail "exit $code, expected 3"; return; fi
    if ! grep -qF "No response from Drive [$1] !" /tmp/out /tmp/err; then
        fail "no \"No response from Drive [$1] !\""; return
    fi
    if [ -s /tmp/out ] && grep -q "Drive information" /tmp/out; then fail "a report was written"; return; fi
    pass
}

# kernel-load DISKS: the ATA modules (ata_generic for every IDE controller, so it programs no
# DMA mode and the identify words stay as the ports saw them), then wait for DISKS disks.
step_kernel_load() {
    local module failed=""
    for module in $(cat /modules/load-order); do
        if [ "$module" = ata_generic ]; then
            insmod /modules/$module.ko all_generic_ide=1 || failed="$failed $module"
        else
            insmod /modules/$module.ko || failed="$failed $module"
        fi
    done
    local tries=0 disks=0
    while [ $tries -lt 150 ]; do
        disks=$(ls -d /sys/block/sd* 2>/dev/null | wc -l)
        [ "$disks" -ge "$1" ] && break
        sleep 0.1
        tries=$((tries + 1))
    done
    dmesg | grep -E 'ata[0-9]|scsi|sd [0-9]' | grep -vE 'legacy IDE|^\s*$' | show
    ls -l /dev/sd* /dev/nvram 2>&1 | show
    if [ -n "$failed" ]; then fail "insmod failed:$failed"; return; fi
    if [ "$disks" -lt "$1" ]; then fail "$disks disks after 15 s, expected $1"; return; fi
    pass
}

# ata_disk ataP.UU: the block device of unit UU on ATA port P. The kernel names disks in the
# order their probes finish, so sda is not always the master: the SCSI address tells.
ata_disk() {
    local port=${1%.*} unit=${1#*.} block
    for block in /sys/block/sd*; do
        case $(readlink -f "$block/device") in
            */$port/host*/target*:*:$((unit))/*) echo "/dev/${block##*/}"; return 0 ;;
        esac
    done
    return 1
}

# report-kernel DRIVE ataP.UU [hdio]: the kernel-backed report equals the raw-port one.
step_report_kernel() {
    local drive=$1 device method option="--drive-c"
    device=$(ata_disk "$2") || { fail "no disk for $2"; return; }
    [ "$drive" = D ] && option="--drive-d"
    # --verbose names the way the words were fetched (on standard error, apart from the report).
    if [ "${3:-}" = hdio ]; then
        method="HDIO_GET_IDENTITY"
        run_quorbel "$option" "$device" --hdio-only --verbose --report "$drive"
    else
        method="SG_IO ATA PASS-THROUGH"
        run_quorbel "$option" "$device" --verbose --report "$drive"
    fi
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! grep -qF "drive $drive: $device through $method" /tmp/err; then
        fail "not read through $method"; return
    fi
    if ! cmp /tmp/out "/tmp/ports-$drive.rep"; then
        fail "differs from the raw-port report of drive $drive"; return
    fi
    pass
}

# report-default DRIVE: without --drive-c/--drive-d the program picks the kernel's disks itself;
# drive C must be the master and D the slave, whichever of them the kernel named sda.
step_report_default() {
    run_quorbel --verbose --report "$1"
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! cmp /tmp/out "/tmp/ports-$1.rep"; then
        fail "differs from the raw-port report of drive $1: the wrong disk was taken"; return
    fi
    pass
}

# cmos-refuse PATH DRIVE: an invalid checksum makes the write refuse (exit 4), nothing changes.
step_cmos_refuse() {
    dump_cmos /tmp/cmos-before.dump || { fail "cannot dump CMOS"; return; }
    if /cmos_tool checksum /tmp/cmos-before.dump; then fail "the checksum is valid to begin with"; return; fi
    if [ "$1" = nvram ]; then
        if dd if=/dev/nvram of=/dev/null bs=114 count=1 2> /tmp/dd.err; then
            fail "/dev/nvram reads despite the invalid checksum"; return
        fi
        show < /tmp/dd.err
        if ! grep -q "Input/output error" /tmp/dd.err; then fail "/dev/nvram did not answer EIO"; return; fi
    fi
    run_quorbel $(backend_options "$1") --cmos "$2" --yes
    dump_cmos /tmp/cmos-after.dump
    if [ "$code" != 4 ]; then fail "exit $code, expected 4"; return; fi
    if ! /cmos_tool compare /tmp/cmos-before.dump /tmp/cmos-after.dump; then
        fail "registers changed"; return
    fi
    pass
}

# cmos-fix: the harness stores a valid checksum.
step_cmos_fix() {
    /cmos_tool fix-checksum
    dump_cmos /tmp/cmos-fixed.dump
    if /cmos_tool checksum /tmp/cmos-fixed.dump; then pass; else fail "the checksum is still invalid"; fi
}

# cmos-restore: the registers 0x10-0x2F go back to what they held at boot (checksum invalid).
step_cmos_restore() {
    /cmos_tool restore /tmp/cmos-boot.dump 0x10 0x2f
    dump_cmos /tmp/cmos-restored.dump
    if ! /cmos_tool compare /tmp/cmos-boot.dump /tmp/cmos-restored.dump; then
        fail "not restored"; return
    fi
    pass
}

# cmos-write PATH DRIVE CYLINDERS HEADS SECTORS: type 47 with that geometry, nothing else.
step_cmos_write() {
    local path=$1 drive=$2
    dump_cmos /tmp/cmos-before.dump
    run_quorbel $(backend_options "$path") --cmos "$drive" --yes
    dump_cmos "/tmp/cmos-written-$path.dump"
    /cmos_tool expect /tmp/cmos-before.dump "$drive" "$3" "$4" "$5" 0xffff 0xffff > /tmp/cmos-expected.dump
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! /cmos_tool compare /tmp/cmos-expected.dump "/tmp/cmos-written-$path.dump"; then
        fail "registers differ from the expected type-47 write"; return
    fi
    /cmos_tool checksum "/tmp/cmos-written-$path.dump" || { fail "checksum invalid"; return; }
    pass
}

# cmos-again PATH DRIVE: a second identical write changes nothing.
step_cmos_again() {
    dump_cmos /tmp/cmos-before.dump
    run_quorbel $(backend_options "$1") --cmos "$2" --yes
    dump_cmos /tmp/cmos-after.dump
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! /cmos_tool compare /tmp/cmos-before.dump /tmp/cmos-after.dump; then
        fail "registers changed"; return
    fi
    pass
}

# cmos-bytes PATH REG=VALUE...: registers of the last write through PATH hold these values.
step_cmos_bytes() {
    local path=$1
    shift
    if ! /cmos_tool bytes "/tmp/cmos-written-$path.dump" "$@"; then
        fail "registers differ"; return
    fi
    pass
}

# cmos-same A B: the writes through paths A and B left the same registers.
step_cmos_same() {
    if ! /cmos_tool compare "/tmp/cmos-written-$1.dump" "/tmp/cmos-written-$2.dump"; then
        fail "the two paths wrote different registers"; return
    fi
    pass
}

if [ -f "/setups/$SETUP.steps" ]; then
    while read -r check step arguments <&3; do
        [ -z "$check" ] && continue
        echo "== $check: $step $arguments (at $(uptime_now) s)"
        case $step in
            ata-trace) step_ata_trace ;;
            cmos-trace) step_cmos_trace ;;
            report-ports) step_report_ports $arguments ;;
            no-drive) step_no_drive $arguments ;;
            kernel-load) step_kernel_load $arguments ;;
            report-kernel) step_report_kernel $arguments ;;
            report-default) step_report_default $arguments ;;
            cmos-refuse) step_cmos_refuse $arguments ;;
            cmos-fix) step_cmos_fix ;;
            cmos-restore) step_cmos_restore ;;
            cmos-write) step_cmos_write $arguments ;;
            cmos-again) step_cmos_again $arguments ;;
            cmos-bytes) step_cmos_bytes $arguments ;;
            cmos-same) step_cmos_same $arguments ;;
            *) fail "unknown step $step" ;;
        esac
    done 3< "/setups/$SETUP.steps"
else
    echo "no steps for setup '${SETUP:-}'"
fi

echo "QEMU-GUEST-END ${SETUP:-none}"
echo "guest time $(uptime_now) s"
poweroff -f
