#!/usr/bin/env bash
# Builds Quorbel and opens it on the bundled demo machine. The demo runs on a copy of the
# machine in build/demo-machine, so its reports and CMOS writes stay out of the sources.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target quorbel
demo="$top/build/demo-machine"
if [ ! -f "$demo/demo.toml" ]; then
  mkdir -p "$demo"
  cp -R "$top/examples/demo/." "$demo/"
fi
cd "$demo"
exec "$top/build/src/app/quorbel" --machine demo.toml "$@"
