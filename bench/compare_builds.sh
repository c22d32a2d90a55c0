#!/usr/bin/env bash
# Both builds side by side with hdparm: `quorbel --machine P --report C` of the dynamically
# linked program (the default, the Debian package's) and of the fully static one
# (-DQUORBEL_STATIC=ON), each stripped as cpack packages it, against `hdparm --Istdin < DUMP`
# on the same identify block. The commands take turns round by round (quorbel_exec_compare),
# so load from other work hits all of them alike.
# Usage: bench/compare_builds.sh [DYNAMIC_BUILD_DIR STATIC_BUILD_DIR]
# Without folders it configures and builds build-bench-dynamic and build-bench-static (Release
# with debug information, no tests; about five minutes each on two cores). RUNS (default 500)
# sets the rounds, DUMP the identify dump.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dynamic_build=${1:-$top/build-bench-dynamic}
static_build=${2:-$top/build-bench-static}
dump=$(realpath "${DUMP:-$top/examples/demo/drives/wdc-ac22100h.txt}")
hdparm=$(command -v hdparm || echo /usr/sbin/hdparm)
jobs=${JOBS:-2}

if [ $# -eq 0 ]; then
    for linking in dynamic static; do
        folder=$top/build-bench-$linking
        static=OFF
        [ "$linking" = static ] && static=ON
        cmake -S "$top" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORBEL_TESTS=OFF \
            -DQUORBEL_BENCH=ON -DQUORBEL_STATIC=$static > /dev/null
        cmake --build "$folder" -j"$jobs" --target quorbel quorbel_exec_compare > /dev/null
    done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[drive.C]\nidentify = "%s"\n' "$dump" > "$work/machine.toml"
find_program() { find "$1" -path '*/CMakeFiles' -prune -o -type f -name "$2" -perm -u+x -print -quit; }
for linking in dynamic static; do
    folder=$dynamic_build
    [ "$linking" = static ] && folder=$static_build
    program=$(find_program "$folder" quorbel)
    [ -n "$program" ] || { echo "no quorbel program in $folder" >&2; exit 1; }
    strip -o "$work/quorbel-$linking" "$program"
    file "$work/quorbel-$linking" | sed "s|^$work/||"
done
exec_compare=${EXEC_COMPARE:-$(find_program "$dynamic_build" quorbel_exec_compare)}
[ -x "$exec_compare" ] || { echo "no quorbel_exec_compare in $dynamic_build (-DQUORBEL_BENCH=ON)" >&2; exit 1; }

"$exec_compare" "${RUNS:-500}" \
    -- --stdin "$dump" "$hdparm" --Istdin \
    -- "$work/quorbel-dynamic" --machine "$work/machine.toml" --report C \
    -- "$work/quorbel-static" --machine "$work/machine.toml" --report C \
    -- /bin/true
