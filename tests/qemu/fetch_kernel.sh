#!/usr/bin/env bash
# Fetches Debian's current amd64 kernel for the QEMU guest, without installing it: the package
# that the linux-image-amd64 metapackage points at is downloaded and unpacked, and only what a
# guest needs is kept in the cache: the uncompressed vmlinux (QEMU boots it through its PVH entry,
# which skips the kernel's own decompression) and the modules of the disks and controllers the
# setups use (IDE, AHCI, NVMe, USB mass storage) and of nvram, with their dependencies, plus the
# order to load them in.
#
#   fetch_kernel.sh CACHE_DIR      prints the folder of the prepared kernel on success
#
# The folder is named after the package and its version, so a kernel update fetches afresh and
# a cached kernel is used without any download; so is a changed list of modules. IDE drivers are
# modules in Debian's kernel, so nothing touches the ATA ports until the guest loads one.
set -euo pipefail

cache=${1:?usage: fetch_kernel.sh CACHE_DIR}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

say() { echo "fetch_kernel: $*" >&2; }

# The modules the guest loads, in this order; their dependencies are put in front of them.
# Optional ones provide algorithms that other modules ask for by alias (crc-t10dif wants a
# "crct10dif" implementation before it loads).
required_modules=(libata ata_generic ahci nvme xhci_pci usb_storage sd_mod nvram)
optional_modules=(crct10dif_generic crc64_rocksoft_generic)
wanted="${optional_modules[*]} / ${required_modules[*]}"

resolve_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '/Depends: linux-image-[0-9]/ { print $2; exit }'
}

package=$(resolve_package || true)
if [ -z "$package" ] && [ "$(id -u)" -eq 0 ]; then
    say "the package lists know no linux-image-amd64; running apt-get update"
    apt-get update -qq >&2 || true
    package=$(resolve_package || true)
fi
if [ -z "$package" ]; then
    # No package lists (or no apt): a kernel prepared earlier still serves.
    latest=$(ls -1d "$cache"/linux-image-*/ 2>/dev/null | sort -V | tail -1 || true)
    if [ -n "$latest" ] && [ -f "$latest/ready" ] &&
        [ "$(cat "$latest/modules/wanted" 2>/dev/null)" = "$wanted" ]; then
        say "linux-image-amd64 cannot be resolved; using the cached ${latest%/}"
        echo "${latest%/}"
        exit 0
    fi
    say "linux-image-amd64 cannot be resolved by apt-cache and no kernel with the modules" \
        "wanted ($wanted) is cached in $cache"
    exit 1
fi
version=$(apt-cache policy "$package" | awk '/Candidate:/ { print $2; exit }')
target="$cache/${package}_${version}"
if [ -f "$target/ready" ] && [ "$(cat "$target/modules/wanted" 2>/dev/null)" = "$wanted" ]; then
    echo "$target"
    exit 0
fi

say "fetching $package $version"
work="$cache/download.$$"
rm -rf "$work" "$target"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
# apt's download sandbox user must be able to write into the folder.
chmod 0777 "$work"
(cd "$work" && apt-get download -q "$package=$version" >&2)
deb=$(ls "$work"/*.deb)
dpkg-deb -x "$deb" "$work/root"
rm -f "$deb"

release=$(ls "$work/root/lib/modules")
vmlinuz="$work/root/boot/vmlinuz-$release"
mkdir -p "$target.tmp/modules"

# The bzImage carries the kernel as one XZ stream behind its setup code; the stream is the
# ELF vmlinux with its PVH note. xz stops at the stream's end and ignores what follows.
offset=$(grep -abo $'\xfd7zXZ\x00' "$vmlinuz" | head -1 | cut -d: -f1)
if [ -z "$offset" ]; then
    say "$vmlinuz holds no XZ stream; cannot extract vmlinux"
    exit 1
fi
set +o pipefail   # tail gets SIGPIPE when xz stops at the end of the stream
tail -c +$((offset + 1)) "$vmlinuz" | xz -dc --single-stream > "$target.tmp/vmlinux"
set -o pipefail
if [ "$(head -c 4 "$target.tmp/vmlinux" | od -An -c | tr -d ' ')" != '177ELF' ]; then
    say "the XZ stream in $vmlinuz is not an ELF kernel"
    exit 1
fi

# Index the modules by name ('-' and '_' are the same in module names).
declare -A module_path
while IFS= read -r path; do
    base=${path##*/}
    base=${base%.xz}
    base=${base%.ko}
    module_path[${base//-/_}]=$path
done < <(find "$work/root/lib/modules/$release" -name '*.ko' -o -name '*.ko.xz')

module_info() {   # module_info FILE KEY: the value of KEY= in the module's .modinfo
    local file=$1 key=$2
    if [[ $file == *.xz ]]; then
        xz -dc "$file"
    else
        cat "$file"
    fi | tr '\0' '\n' | sed -n "s/^$key=//p" | head -1
}

declare -A placed
order=()
place() {   # place NAME: put NAME's dependencies, then NAME, into the load order
    local name=${1//-/_}
    [ -n "${placed[$name]:-}" ] && return 0
    placed[$name]=1
    local path=${module_path[$name]:-}
    if [ -z "$path" ]; then
        say "module $name is not in $package"
        return 1
    fi
    local dependency soft
    soft=$(module_info "$path" softdep | sed -n 's/^pre: *//p')
    for dependency in $soft; do
        dependency=${dependency//-/_}
        [ -n "${module_path[$dependency]:-}" ] && place "$dependency"
        [ -n "${module_path[${dependency}_generic]:-}" ] && place "${dependency}_generic"
    done
    for dependency in $(module_info "$path" depends | tr ',' ' '); do
        place "$dependency" || return 1
    done
    if [[ $path == *.xz ]]; then
        xz -dc "$path" > "$target.tmp/modules/$name.ko"
    else
        cp "$path" "$target.tmp/modules/$name.ko"
    fi
    order+=("$name")
}
for name in "${optional_modules[@]}"; do
    [ -n "${module_path[$name]:-}" ] && place "$name"
done
for name in "${required_modules[@]}"; do
    place "$name"
done

printf '%s\n' "${order[@]}" > "$target.tmp/modules/load-order"
echo "$wanted" > "$target.tmp/modules/wanted"
echo "$release" > "$target.tmp/release"
echo "$package $version" > "$target.tmp/package"
touch "$target.tmp/ready"
mv "$target.tmp" "$target"
# Older kernels are of no further use.
for old in "$cache"/linux-image-*/; do
    [ "${old%/}" = "$target" ] || rm -rf "$old"
done
say "prepared $release: vmlinux and ${#order[@]} modules (${order[*]})"
echo "$target"
