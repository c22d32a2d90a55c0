#!/bin/sh
# Runs a test binary that needs a terminal in a tmux pane of its own (80x25) and reports its
# result: the exit code, and on failure the test report.
set -u
binary=$1
work=$(mktemp -d)
socket="quorbel-tui-$$"
trap 'tmux -L "$socket" kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
  "'$binary' --gtest_output=xml:'$work/report.xml' >/dev/null 2>'$work/stderr'; echo \$? > '$work/code'"
i=0
while [ ! -s "$work/code" ]; do
  i=$((i + 1))
  if [ "$i" -gt 600 ]; then
    echo "timed out after 60 s"; exit 1
  fi
  sleep 0.1
done
code=$(cat "$work/code")
if [ -f "$work/report.xml" ]; then
  grep -o 'testcase name="[^"]*"[^>]*result="[^"]*"' "$work/report.xml" | sed 's/ status="run"//'
  grep -A3 '<failure' "$work/report.xml"
fi
cat "$work/stderr"
tests=$(grep -o '<testsuites tests="[0-9]*" failures="[0-9]*"' "$work/report.xml" 2>/dev/null)
echo "$tests"
exit "$code"
