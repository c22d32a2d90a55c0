#!/usr/bin/env bash
# Builds Quorbel and opens it on the bundled demo machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target quorbel
exec "$top/build/src/app/quorbel" --machine "$top/examples/demo/demo.toml" "$@"
