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

# kernel-load DISKS [BLOCK...]: the disk modules (ata_generic for every IDE controller, so it
# programs no DMA mode and the identify words stay as the ports saw them; usb-storage without
# the second it waits for slow USB devices to settle), then wait for DISKS sd disks and for each
# BLOCK device (nvme0n1).
step_kernel_load() {
    local module failed="" disks=$1 block
    shift
    for module in $(cat /modules/load-order); do
        case $module in
            ata_generic) insmod /modules/$module.ko all_generic_ide=1 || failed="$failed $module" ;;
            usb_storage) insmod /modules/$module.ko delay_use=0 || failed="$failed $module" ;;
            *) insmod /modules/$module.ko || failed="$failed $module" ;;
        esac
    done
    local tries=0 found=0 missing=""
    while [ $tries -lt 150 ]; do
        found=$(ls -d /sys/block/sd* 2>/dev/null | wc -l)
        missing=""
        for block in "$@"; do
            [ -e "/sys/block/$block" ] || missing="$missing $block"
        done
        [ "$found" -ge "$disks" ] && [ -z "$missing" ] && break
        sleep 0.1
        tries=$((tries + 1))
    done
    dmesg | grep -E 'ata[0-9]|scsi|sd [0-9]|nvme|usb-storage' | grep -vE 'legacy IDE|^\s*$' | show
    ls -l /dev/sd* /dev/nvme* /dev/nvram 2>&1 | show
    if [ -n "$failed" ]; then fail "insmod failed:$failed"; return; fi
    if [ "$found" -lt "$disks" ]; then fail "$found sd disks after 15 s, expected $disks"; return; fi
    if [ -n "$missing" ]; then fail "no$missing after 15 s"; return; fi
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

# usb_disk: sets usb_device to the sd disk behind a USB bus and usb_host to its SCSI host number.
usb_disk() {
    local block path
    for block in /sys/block/sd*; do
        path=$(readlink -f "$block/device")
        case $path in
            */usb[0-9]*)
                usb_device="/dev/${block##*/}"
                usb_host=$(echo "$path" | sed -n 's|.*/host\([0-9]*\)/.*|\1|p')
                return 0
                ;;
        esac
    done
    return 1
}

# expected_report_file DRIVE [EXPECTED]: the report a kernel-backed run must give: EXPECTED in
# /expect, or else the raw-port report of the same drive taken before the drivers loaded.
expected_report_file() {
    if [ -n "${2:-}" ]; then echo "/expect/$2"; else echo "/tmp/ports-$1.rep"; fi
}

# report-kernel DRIVE ataP.UU sgio|hdio [EXPECTED]: the disk given with --drive-c/--drive-d,
# read as asked (hdio: --hdio-only), reports as expected.
step_report_kernel() {
    local drive=$1 device method option="--drive-c" expected
    device=$(ata_disk "$2") || { fail "no disk for $2"; return; }
    expected=$(expected_report_file "$drive" "${4:-}")
    [ "$drive" = D ] && option="--drive-d"
    # --verbose names the way the words were fetched (on standard error, apart from the report).
    if [ "$3" = hdio ]; then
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
    if ! cmp /tmp/out "$expected"; then
        fail "differs from $expected"; return
    fi
    pass
}

# report-default DRIVE ataP.UU [EXPECTED]: without --drive-c/--drive-d the program picks the
# kernel's disks itself, by SCSI address: drive C must be the disk at ataP.UU (the master, or
# the AHCI disk on port 0), read through SG_IO, whichever name the kernel gave it.
step_report_default() {
    local drive=$1 device expected
    device=$(ata_disk "$2") || { fail "no disk for $2"; return; }
    expected=$(expected_report_file "$drive" "${3:-}")
    run_quorbel --verbose --report "$drive"
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    if ! grep -qF "drive $drive: $device through SG_IO ATA PASS-THROUGH" /tmp/err; then
        fail "drive $drive is not $device ($2) through SG_IO"; return
    fi
    if ! cmp /tmp/out "$expected"; then
        fail "differs from $expected: the wrong disk was taken or read wrongly"; return
    fi
    pass
}

# identify-json DRIVE EXPECTED: --identify DRIVE --json without options gives the lines of
# /expect/EXPECTED, in their order (other lines may come between them).
step_identify_json() {
    echo "  \$ quorbel --identify $1 --json"
    quorbel --identify "$1" --json < /dev/null > /tmp/out 2> /tmp/err
    code=$?
    show < /tmp/err
    echo "    (exit $code; the lines wanted, in this order:)"
    show < "/expect/$2"
    if [ "$code" != 0 ]; then fail "exit $code"; return; fi
    local missing
    missing=$(awk 'BEGIN { next_line = 1 }
                   NR == FNR { want[++wanted] = $0; next }
                   next_line <= wanted && $0 == want[next_line] { next_line++ }
                   END { if (next_line <= wanted) print want[next_line] }' "/expect/$2" /tmp/out)
    if [ -n "$missing" ]; then
        show < /tmp/out
        fail "no line '$missing' where expected"; return
    fi
    pass
}

# The kernel's own record of the commands sent to disks: SCSI commands as they are dispatched,
# NVMe commands as they are set up (tracefs, events of scsi_mod and nvme_core).
tracing=/sys/kernel/tracing
trace_start() {   # trace_start EVENT...: record these events only, from now on
    local event
    [ -d $tracing/events ] || mount -t tracefs tracefs $tracing || return 1
    echo 0 > $tracing/tracing_on
    echo 0 > $tracing/events/enable
    for event in "$@"; do
        echo 1 > "$tracing/events/$event/enable" || return 1
    done
    echo > $tracing/trace
    echo 1 > $tracing/tracing_on
}
trace_stop() {   # trace_stop FILE: the events recorded, one a line
    echo 0 > $tracing/tracing_on
    grep -v '^#' $tracing/trace > "$1"
    echo 0 > $tracing/events/enable
}

# not-ata nvme|usb: a disk that has no ATA IDENTIFY, chosen as drive C: absent (exit 3) with a
# --verbose line naming the disk and why, in bounded time, and the disk saw no command but the
# IDENTIFY request (an NVMe disk sees none at all: the kernel refuses SG_IO for it).
identify_cdb="85 08 0e 00 00 00 01 00 00 00 00 00 00 00 ec 00"
step_not_ata() {
    local device kind event
    case $1 in
        nvme) device=/dev/nvme0n1 kind="an NVMe disk" event=nvme/nvme_setup_cmd ;;
        usb) usb_disk && device=$usb_device; kind="a USB disk" event=scsi/scsi_dispatch_cmd_start ;;
    esac
    [ -b "${device:-}" ] || { fail "no $1 disk"; return; }
    trace_start "$event" || { fail "cannot trace $event"; return; }
    echo "  \$ quorbel --drive-c $device --verbose --report C"
    timeout -s KILL 60 /quorbel --drive-c "$device" --verbose --report C < /dev/null > /tmp/out 2> /tmp/err
    code=$?
    trace_stop /tmp/trace
    show < /tmp/out
    show < /tmp/err
    echo "    (exit $code)"
    echo "  commands the kernel sent to disks meanwhile:"
    show < /tmp/trace
    if [ "$code" = 137 ]; then fail "still running after 60 s"; return; fi
    if [ "$code" != 3 ]; then fail "exit $code, expected 3"; return; fi
    grep -qF "No response from Drive [C] !" /tmp/out /tmp/err || { fail "no \"No response from Drive [C] !\""; return; }
    if ! grep -qF "drive C: absent: $device: $kind" /tmp/err; then
        fail "no --verbose line \"drive C: absent: $device: $kind ...\""; return
    fi
    if [ "$1" = nvme ]; then
        if [ -s /tmp/trace ]; then fail "commands reached the NVMe disk"; return; fi
        # The trace does see NVMe commands: one block read from the disk must show up.
        trace_start "$event" || { fail "cannot trace $event"; return; }
        dd if="$device" of=/dev/null bs=4096 skip=4000 count=1 2> /dev/null
        trace_stop /tmp/trace-read
        if [ ! -s /tmp/trace-read ]; then fail "the trace sees no NVMe command at all"; return; fi
    else
        grep "host_no=$usb_host " /tmp/trace > /tmp/trace-usb
        if [ ! -s /tmp/trace-usb ]; then fail "no command reached the USB disk (host $usb_host)"; return; fi
        if grep -v "raw=$identify_cdb)" /tmp/trace-usb > /tmp/trace-other; then
            show < /tmp/trace-other
            fail "commands other than IDENTIFY reached the USB disk"; return
        fi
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

# The console: what tty1 shows (console_screen reads the kernel's copy of the screen) and keys
# typed on QEMU's PS/2 keyboard. The guest asks for keys with a "QEMU-SENDKEY KEYS" line on the
# serial console; the host sees it and types KEYS through QEMU's monitor (sendkey).
send_key() { echo "QEMU-SENDKEY $1"; }
# screen_shows FILE / screen_lacks TEXT: wait until the console shows every line of FILE / no
# longer shows TEXT; the screen seen last is in /tmp/screen, what is missing in /tmp/screen.err.
screen_shows() { /console_screen 1 --shows "$1" > /tmp/screen 2> /tmp/screen.err; }
screen_lacks() { /console_screen 1 --lacks "$1" > /tmp/screen 2> /tmp/screen.err; }
tui_failed() {   # tui_failed WHY: show the screen and the program's errors, then the verdict
    echo "  the screen:"; show < /tmp/screen; show < /tmp/screen.err
    [ -s /tmp/tui.err ] && { echo "  standard error:"; show < /tmp/tui.err; }
    if [ -n "${tui_pid:-}" ] && [ -d "/proc/$tui_pid" ]; then
        echo "  the program: $(grep State /proc/$tui_pid/status), waiting in $(cat /proc/$tui_pid/wchan)"
        kill -9 "$tui_pid" 2> /dev/null
    fi
    fail "$*"
}

# tui DRIVE EXPECTED: the full-screen program started with no options on the console (tty1,
# TERM=linux, the UTF-8 locale of a Debian install when the host has one to copy), driven
# through the keyboard: Alt-D and the drive's letter show the drive's dialog with every row of
# the expected report, Enter closes it and Alt-X ends the program with exit 0.
step_tui() {
    local drive=$1 letter lang=C
    letter=$(echo "$drive" | tr CD cd)
    [ -d /usr/lib/locale/C.utf8 ] && lang=C.UTF-8
    [ -c /dev/tty1 ] || { fail "no /dev/tty1"; return; }
    echo "  \$ TERM=linux LANG=$lang quorbel   (on tty1)"
    TERM=linux LANG=$lang setsid -c /quorbel < /dev/tty1 > /dev/tty1 2> /tmp/tui.err &
    tui_pid=$!
    printf '%s\n' " Quorbel  Drives" "Alt-X Exit" > /tmp/want-main
    screen_shows /tmp/want-main || { tui_failed "no main screen"; return; }
    send_key alt-d
    printf '%s\n' " Drive $drive " > /tmp/want-menu
    screen_shows /tmp/want-menu || { tui_failed "Alt-D opened no Drives menu"; return; }
    send_key "$letter"
    # The dialog's title and its rows as the report has them, each between blanks.
    echo "Parameters of Drive [$drive]" > /tmp/want-dialog
    sed -n '4,$p' "/expect/$2" | sed 's/\r$//; s/ *$//' | grep -v '^$' | sed 's/^/ /; s/$/ /' >> /tmp/want-dialog
    if ! screen_shows /tmp/want-dialog; then
        tui_failed "the dialog of drive $drive does not show the expected rows"; return
    fi
    echo "  drive $drive's dialog on the console:"
    show < /tmp/screen
    send_key ret
    screen_lacks "Parameters of Drive" || { tui_failed "Enter did not close the dialog"; return; }
    send_key alt-x
    local tries=0
    while kill -0 "$tui_pid" 2> /dev/null && [ $tries -lt 150 ]; do
        sleep 0.2
        tries=$((tries + 1))
    done
    if kill -0 "$tui_pid" 2> /dev/null; then tui_failed "still running after Alt-X"; return; fi
    wait "$tui_pid"
    code=$?
    tui_pid=""
    if [ "$code" != 0 ]; then tui_failed "exit $code after Alt-X"; return; fi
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
            identify-json) step_identify_json $arguments ;;
            not-ata) step_not_ata $arguments ;;
            tui) step_tui $arguments ;;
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
