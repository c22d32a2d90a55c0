#!/usr/bin/env bash
# Whole-process wall time: `quorbel --machine P --report C` against `hdparm --Istdin < DUMP`
# on the same identify block, side by side in one run (hyperfine when installed, else a loop).
# Usage: bench/compare_hdparm.sh [QUORBEL_BINARY] [DUMP]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
quorbel=${1:-$top/build/src/app/quorbel}
dump=$(realpath "${2:-$top/examples/demo/drives/wdc-ac22100h.txt}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[drive.C]\nidentify = "%s"\n' "$dump" > "$work/machine.toml"

if command -v hyperfine > /dev/null; then
    hyperfine --warmup 20 --runs "${RUNS:-500}" \
        "$quorbel --machine $work/machine.toml --report C" \
        "hdparm --Istdin < $dump" \
        "/bin/true"
else
    runs=${RUNS:-500}
    for command in "$quorbel --machine $work/machine.toml --report C" "hdparm --Istdin < $dump" "/bin/true"; do
        start=$(date +%s%N)
        for _ in $(seq "$runs"); do bash -c "$command" > /dev/null; done
        end=$(date +%s%N)
        echo "$(( (end - start) / runs / 1000 )) us per run (including a bash start): $command"
    done
fi
