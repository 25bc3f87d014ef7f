#!/usr/bin/env bash
# prepare.sh CACHE: makes what the guest boots from, in CACHE, and prints three lines:
#   the kernel image to boot, the initramfs, and the overlay layers for the guest's root
#   (folders inside CACHE, relative to it, ":"-joined).
#
# Everything comes from Debian packages that apt fetches from the system's own sources; nothing
# is installed on this machine. Kept between runs, keyed by package version:
#   CACHE/kernel-<package version>/   the uncompressed kernel, the modules the guest needs
#   CACHE/udev-<version>/root/        udev (the version of this machine's libudev1) and kmod,
#                                     laid out for a merged-/usr root
# The initramfs is made again on every run: it is small and follows this script and init. Older
# versions are removed once the current ones are in place.
set -euo pipefail

cache=${1:?the cache folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# Downloads and half-made things; the folders kept are renamed into place only when complete.
work=$(mktemp -d "$cache/.work.XXXXXX")
trap 'rm -rf "$work"' EXIT

say() { echo "vm-prepare: $*" >&2; }
die() { echo "vm-prepare: $*" >&2; exit 1; }

# apt-get download runs its fetcher as the _apt user, which may not reach the cache folder.
apt_download=(apt-get download)
if [ "$(id -u)" -eq 0 ]; then apt_download+=(-o APT::Sandbox::User=root); fi

# candidate PACKAGE: the version apt would take, or nothing.
candidate() {
    apt-cache policy "$1" 2>/dev/null | awk '/Candidate:/ { if ($2 != "(none)") print $2 }'
}

# The package lists may be missing on a fresh system (images often ship without them).
if [ -z "$(candidate linux-image-amd64)" ]; then
    [ "$(id -u)" -eq 0 ] || die "apt has no package lists; run 'sudo apt-get update' once"
    say "apt has no package lists, updating them"
    apt-get update >&2
fi

# fetch_unpack PACKAGE[=VERSION] FOLDER: downloads the package and unpacks it into FOLDER.
fetch_unpack() {
    local debs
    debs=$(mktemp -d "$work/debs.XXXXXX")
    (cd "$debs" && "${apt_download[@]}" "$1" >&2) || die "apt-get download $1 failed"
    mkdir -p "$2"
    dpkg-deb -x "$debs"/*.deb "$2"
    rm -rf "$debs"
}

# udev in the version of this machine's libudev1: the product links that library, and the
# daemon and the library must agree on the database and the netlink messages.
udev_version=$(dpkg-query -W -f='${Version}' libudev1 2>/dev/null) ||
    die "libudev1 is not installed"
udev_dir="$cache/udev-$udev_version"
if [ ! -d "$udev_dir" ]; then
    say "unpacking udev $udev_version and kmod"
    package="$work/udev-package" made="$work/udev"
    fetch_unpack "udev=$udev_version" "$package"
    fetch_unpack kmod "$package"
    # This system keeps /bin, /sbin and /lib as links into /usr; a layer with a real lib/ would
    # hide them, so everything moves under usr/.
    mkdir -p "$made/root/usr"
    for top in bin sbin lib; do
        [ -d "$package/$top" ] || continue
        mkdir -p "$made/root/usr/$top"
        cp -a "$package/$top/." "$made/root/usr/$top/"
    done
    cp -a "$package/usr/." "$made/root/usr/"
    cp -a "$package/etc" "$made/root/etc"
    mv "$made" "$udev_dir"
fi

# The kernel linux-image-amd64 points at today.
kernel_package=$(apt-cache depends linux-image-amd64 2>/dev/null |
    awk '$1 == "Depends:" && $2 ~ /^linux-image-/ { print $2; exit }')
[ -n "$kernel_package" ] || die "linux-image-amd64 names no kernel package"
kernel_version=$(candidate "$kernel_package")
[ -n "$kernel_version" ] || die "no version of $kernel_package to download"
kernel_dir="$cache/kernel-$kernel_version"

# The modules the guest loads itself; their dependencies come along.
boot_modules=(virtio_pci 9pnet_virtio 9p overlay)
guest_modules=(configfs libcomposite usb_f_hid dummy_hcd usbhid hid-generic)

if [ ! -d "$kernel_dir" ]; then
    say "unpacking $kernel_package $kernel_version"
    package="$work/kernel-package" made="$work/kernel"
    fetch_unpack "$kernel_package=$kernel_version" "$package"
    modules_root=$(echo "$package"/lib/modules/*)
    release=$(basename "$modules_root")
    mkdir -p "$made"
    # The kernel is compressed with xz behind a small decompressor; booting the uncompressed
    # image directly (PVH entry) saves several seconds of every boot under emulation.
    image="$package/boot/vmlinuz-$release"
    offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || die "$image holds no xz stream"
    xz -dc --single-stream < <(tail -c +$((offset + 1)) "$image") >"$made/vmlinux" ||
        die "could not uncompress $image"

    # modinfo and depmod from the guest's own kmod, run here through the names kmod answers to.
    tools="$work/kmod"
    mkdir "$tools"
    ln -s "$udev_dir/root/usr/bin/kmod" "$tools/modinfo"
    ln -s "$udev_dir/root/usr/bin/kmod" "$tools/depmod"

    # Every module file by its module name ("-" and "_" are the same to the kernel).
    declare -A module_file=()
    while IFS= read -r file; do
        name=${file##*/}
        name=${name%.ko}
        module_file[${name//-/_}]=$file
    done < <(find "$modules_root/kernel" -name '*.ko')

    # order NAME...: the modules with their dependencies, each after what it needs.
    declare -A placed=()
    ordered=()
    order() {
        local name file dep
        for name in "$@"; do
            name=${name//-/_}
            [ -z "${placed[$name]:-}" ] || continue
            file=${module_file[$name]:-}
            [ -n "$file" ] || die "$kernel_package has no module $name"
            placed[$name]=1
            for dep in $("$tools/modinfo" -F depends "$file" | tr ',' ' '); do order "$dep"; done
            ordered+=("$name")
        done
    }
    order "${boot_modules[@]}"
    mkdir -p "$made/boot-modules"
    for name in "${ordered[@]}"; do cp "${module_file[$name]}" "$made/boot-modules/$name.ko"; done
    printf '%s\n' "${ordered[@]}" >"$made/boot-modules/order"

    # The guest's module tree: the modules it loads with modprobe, and their index.
    ordered=()
    order "${guest_modules[@]}"
    tree="$made/root/usr/lib/modules/$release"
    for name in "${ordered[@]}"; do
        file=${module_file[$name]}
        mkdir -p "$tree/$(dirname "${file#"$modules_root"/}")"
        cp "$file" "$tree/${file#"$modules_root"/}"
    done
    cp "$modules_root"/modules.order "$modules_root"/modules.builtin* "$tree/"
    "$tools/depmod" -b "$made/root/usr" "$release"
    mv "$made" "$kernel_dir"
fi

for old in "$cache"/kernel-* "$cache"/udev-*; do
    [ "$old" = "$kernel_dir" ] || [ "$old" = "$udev_dir" ] || rm -rf "$old"
done

# The initramfs: busybox, the modules that reach the root over 9p, and init.
# (busybox-static's busybox: the initramfs has no libraries.)
busybox=/bin/busybox
[ -x "$busybox" ] || die "$busybox is missing (package busybox-static)"
initramfs="$cache/initramfs.cpio.gz"
staging="$work/initramfs"
mkdir -p "$staging"/{bin,dev,proc,sys,modules}
cp "$busybox" "$staging/bin/busybox"
cp "$kernel_dir"/boot-modules/* "$staging/modules/"
cp "$here/init" "$staging/init"
chmod 755 "$staging/init"
(cd "$staging" && find . | cpio -o -H newc --quiet | gzip -1) >"$initramfs.new"
mv "$initramfs.new" "$initramfs"

echo "$kernel_dir/vmlinux"
echo "$initramfs"
echo "${udev_dir#"$cache"/}/root:${kernel_dir#"$cache"/}/root"
