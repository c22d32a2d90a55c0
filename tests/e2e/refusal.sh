#!/usr/bin/env bash
# A refused start (the profile's PC runs Windows): nothing is created, and the key wait takes a
# whole key, so an arrow key leaves nothing for the shell (checked in a real terminal, tmux).
set -euo pipefail
quorbel=$(realpath "$1")
work=$(mktemp -d)
socket="quorbel-refusal-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

printf 'environment = "windows"\n[speaker]\noutput = "log"\nlog = "beep.log"\n[cmos]\nimage = "cmos.bin"\n' > "$work/m.toml"

code=0
"$quorbel" --machine "$work/m.toml" < /dev/null > "$work/out" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "exit code $code, not 1"
grep -qx 'This program cannot run under Microsoft Windows!' "$work/out" || fail "output: $(cat "$work/out")"
left=$(cd "$work" && ls -A | grep -v -x -e m.toml -e out || true)
[ -z "$left" ] || fail "a refused start created: $left"

# Wait until the pane shows a line matching $1 (at most 10 s).
wait_for() {
    for _ in $(seq 1 100); do
        tmux -L "$socket" capture-pane -p -t refusal | grep -q -- "$1" && return 0
        sleep 0.1
    done
    fail "the pane never showed '$1':"
    tmux -L "$socket" capture-pane -p -t refusal
    return 1
}

tmux -L "$socket" -f /dev/null new-session -d -s refusal -x 80 -y 24 \
    "env -i PATH=/usr/bin:/bin TERM=xterm PS1='$ ' bash --norc --noprofile"
tmux -L "$socket" send-keys -t refusal "cd $work && $quorbel --machine m.toml; echo exit=\$?" Enter
wait_for 'Press any key to continue'
tmux -L "$socket" send-keys -t refusal Up
wait_for '^exit=1'
# Whatever the key wait left unread is on the shell's command line now, before this command.
tmux -L "$socket" send-keys -t refusal "echo shell got: clean" Enter
wait_for 'shell got'
tmux -L "$socket" capture-pane -p -t refusal > "$work/pane"
grep -qx 'shell got: clean' "$work/pane" || { fail "the arrow key left bytes for the shell:"; cat "$work/pane"; }
left=$(cd "$work" && ls -A | grep -v -x -e m.toml -e out -e pane || true)
[ -z "$left" ] || fail "a refused start in a terminal created: $left"
exit $failed
