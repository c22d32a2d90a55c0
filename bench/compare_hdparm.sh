#!/usr/bin/env bash
# Whole-process cost: `quorbel --machine P --report C` against `hdparm --Istdin < DUMP` on the
# same identify block, side by side in one run. With quorbel_exec_compare (built with
# -DQUORBEL_BENCH=ON; EXEC_COMPARE=path, default beside the binary's build folder) the commands
# take turns round by round, so load from other work hits all of them alike, and CPU time and
# page faults are shown too; hyperfine (when installed) gives its wall-time view as well.
# Usage: bench/compare_hdparm.sh [QUORBEL_BINARY] [DUMP]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorbel=$(realpath "${1:-$top/build/src/app/quorbel}")
dump=$(realpath "${2:-$top/examples/demo/drives/wdc-ac22100h.txt}")
hdparm=$(command -v hdparm || echo /usr/sbin/hdparm)
exec_compare=${EXEC_COMPARE:-$(dirname "$quorbel")/../../bench/quorbel_exec_compare}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[drive.C]\nidentify = "%s"\n' "$dump" > "$work/machine.toml"

if [ -x "$exec_compare" ]; then
    "$exec_compare" "${RUNS:-500}" \
        -- --stdin "$dump" "$hdparm" --Istdin \
        -- "$quorbel" --machine "$work/machine.toml" --report C \
        -- /bin/true
fi
if command -v hyperfine > /dev/null; then
    hyperfine --warmup 20 --runs "${RUNS:-500}" \
        "$quorbel --machine $work/machine.toml --report C" \
        "$hdparm --Istdin < $dump" \
        "/bin/true"
elif [ ! -x "$exec_compare" ]; then
    runs=${RUNS:-500}
    for command in "$quorbel --machine $work/machine.toml --report C" "$hdparm --Istdin < $dump" "/bin/true"; do
        start=$(date +%s%N)
        for _ in $(seq "$runs"); do bash -c "$command" > /dev/null; done
        end=$(date +%s%N)
        echo "$(( (end - start) / runs / 1000 )) us per run (including a bash start): $command"
    done
fi
