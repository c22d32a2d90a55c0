#!/usr/bin/env python3
"""The full-screen program against a raw one, in one run, taking turns:
 - first frame: from fork to the frame's text on a pty that answers no query, for five TERMs;
 - key to screen: Alt-D sent to a tmux pane after a pause, until the pane's output comes back;
 - idle: CPU time and wake-ups over a minute with nothing typed.
Usage: bench/screen_bench.py QUORBEL [--rounds N] [--idle SECONDS]; run from the source folder."""

import argparse, fcntl, os, pty, select, statistics, struct, subprocess, sys, tempfile, termios, time

HERE = os.path.dirname(os.path.abspath(__file__))
TERMS = ["linux", "xterm-256color", "tmux-256color", "screen", "vt100"]
MARKER = b"rives"   # the menu bar's "Drives": the frame is on the screen


def build_raw(folder):
    raw = os.path.join(folder, "raw_screen")
    subprocess.run(["cc", "-O2", "-o", raw, os.path.join(HERE, "raw_screen.c")], check=True)
    return raw


def spawn_on_silent_pty(command, term):
    """Start `command` on a pty of 80x25 that nobody answers; (process, master fd, start time).
    The C library forks and executes (no Python runs in the child), so the time is the program's."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    environment = {k: v for k, v in os.environ.items() if k != "TMUX"}
    environment["TERM"] = term
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=environment,
                               start_new_session=True)
    os.close(slave)
    return process, master, started


def read_until(master, marker, limit=5.0):
    seen = b""
    deadline = time.monotonic() + limit
    while marker not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            return None
        try:
            seen += os.read(master, 65536)
        except OSError:
            return None
    return time.monotonic()


def stop(process, master):
    process.kill()
    process.wait()
    os.close(master)


def first_frame(command, term):
    process, master, started = spawn_on_silent_pty(command, term)
    shown = read_until(master, MARKER)
    stop(process, master)
    return None if shown is None else (shown - started) * 1000


def tmux(socket, *arguments):
    return subprocess.run(["tmux", "-S", socket, *arguments], check=True, capture_output=True, text=True).stdout


def key_to_screen(command, folder, rounds):
    """Median and largest ms from `tmux send-keys M-d` to the program's output, 300 ms apart."""
    name = os.path.basename(command[0])
    socket = os.path.join(folder, name + ".tmux")
    fifo = os.path.join(folder, name + ".fifo")
    os.mkfifo(fifo)
    tmux(socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", " ".join(command))
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    tmux(socket, "pipe-pane", "-O", "cat > " + fifo)
    times = []
    try:
        time.sleep(1.0)
        while select.select([reader], [], [], 0.2)[0] and os.read(reader, 65536):
            pass
        for _ in range(rounds):
            time.sleep(0.3)
            sent = time.monotonic()
            tmux(socket, "send-keys", "M-d")
            if select.select([reader], [], [], 2.0)[0]:
                times.append((time.monotonic() - sent) * 1000)
            time.sleep(0.3)
            tmux(socket, "send-keys", "Escape")
            time.sleep(0.4)
            while select.select([reader], [], [], 0.05)[0] and os.read(reader, 65536):
                pass
    finally:
        subprocess.run(["tmux", "-S", socket, "kill-server"], capture_output=True)
        os.close(reader)
    return (statistics.median(times), max(times)) if times else (None, None)


def cpu_and_wakeups(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = int(fields[11]) + int(fields[12])
    switches = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                switches += int(line.split()[1])
    return ticks / os.sysconf("SC_CLK_TCK"), switches


def idle(commands, seconds):
    """Both programs idle side by side: CPU % of one core and wake-ups per second."""
    running = []
    for command in commands:
        process, master, _ = spawn_on_silent_pty(command, "xterm-256color")
        read_until(master, MARKER)
        running.append((process, master, cpu_and_wakeups(process.pid)))
    end = time.monotonic() + seconds
    while time.monotonic() < end:   # drain the ptys so neither program blocks on output
        for _, master, _ in running:
            if select.select([master], [], [], 0.1)[0]:
                os.read(master, 65536)
    results = []
    for process, master, (cpu_before, wakes_before) in running:
        cpu_after, wakes_after = cpu_and_wakeups(process.pid)
        results.append((100 * (cpu_after - cpu_before) / seconds, (wakes_after - wakes_before) / seconds))
        stop(process, master)
    return results


def show(value, unit="ms"):
    return "-" if value is None else f"{value:.1f} {unit}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("quorbel")
    parser.add_argument("--machine", default="examples/demo/demo.toml")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--idle", type=float, default=60)
    options = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        quorbel = [os.path.abspath(options.quorbel), "--machine", os.path.abspath(options.machine)]
        raw = [build_raw(folder)]
        print(f"| | Quorbel | raw program |")
        print(f"|---|---|---|")
        for term in TERMS:
            ours, theirs = [], []
            for _ in range(options.rounds):   # in turns, so both see the same load
                ours.append(first_frame(quorbel, term))
                theirs.append(first_frame(raw, term))
            median = lambda values: statistics.median(v for v in values if v is not None) if any(
                v is not None for v in values) else None
            print(f"| first frame, silent pty, TERM={term} (median of {options.rounds}) "
                  f"| {show(median(ours))} | {show(median(theirs))} |", flush=True)
        ours = key_to_screen(quorbel, folder, options.rounds)
        theirs = key_to_screen(raw, folder, options.rounds)
        print(f"| key (Alt-D) to screen in tmux, after 300 ms quiet: median, largest "
              f"| {show(ours[0])}, {show(ours[1])} | {show(theirs[0])}, {show(theirs[1])} |", flush=True)
        (our_cpu, our_wakes), (raw_cpu, raw_wakes) = idle([quorbel, raw], options.idle)
        print(f"| idle {options.idle:.0f} s: CPU of one core, wake-ups per second "
              f"| {our_cpu:.2f} %, {our_wakes:.1f}/s | {raw_cpu:.2f} %, {raw_wakes:.1f}/s |")


if __name__ == "__main__":
    sys.exit(main())
