#!/usr/bin/env bash
# Installs the packages of scripts/package.sh into a throw-away Debian 12 root (debootstrap,
# its tarball and apt's downloads cached in <builddir>/package-root) and starts them there:
# the server the way its unit does (its ExecStart, as its User, with the packaged settings)
# then asked an operation over HTTP; the client under Xvfb, its first screen saved to
# <builddir>/package-root/client.png; then both removed and the server purged.
# Everything runs in namespaces of its own: the root's mounts vanish with it and the
# packaged port is the loopback of a private network.
# Usage: scripts/package-try.sh [builddir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$build/package-root
base=$work/bookworm.tar
root=$work/root
mirror=http://deb.debian.org/debian
server_deb=$(ls "$build"/packages/velunor-server_*_amd64.deb)
client_deb=$(ls "$build"/packages/velunor_*_amd64.deb)
step() { echo "package-try: $*"; }

mkdir -p "$work/apt-archives" "$work/apt-lists"
if [ ! -f "$base" ]; then
    step "making the Debian 12 root (once; cached in $base)"
    rm -rf "$work/bootstrap"
    debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,curl bookworm \
        "$work/bootstrap" "$mirror" >"$work/debootstrap.log"
    tar -C "$work/bootstrap" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf "$work/bootstrap"
fi
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
trap 'rm -rf "$root"' EXIT
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/root/packages"
cp "$server_deb" "$client_deb" "$root/root/packages/"
export root work

# In the root, with apt's caches of the build folder: the packages' dependencies from the
# mirror, then the packages themselves by dpkg -i.
install_packages() {
    set -euo pipefail
    mount -t proc proc "$root/proc"
    mount --bind "$work/apt-archives" "$root/var/cache/apt/archives"
    mount --bind "$work/apt-lists" "$root/var/lib/apt/lists"
    local deps=""
    for deb in "$root"/root/packages/*.deb; do
        deps+="${deps:+, }$(dpkg-deb -f "$deb" Depends)"
    done
    # Lists younger than a day are used as they are, so that a rerun needs no network.
    if [ -z "$(find "$root/var/lib/apt/lists" -maxdepth 1 -name '*_Packages*' -mmin -1440)" ]; then
        chroot "$root" apt-get -q update >/dev/null
    fi
    DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get -q -y --no-install-recommends \
        satisfy "$deps" >/dev/null
    chroot "$root" sh -c 'dpkg -i /root/packages/*.deb'
}
export -f install_packages
step "installing $(basename "$server_deb") and $(basename "$client_deb")"
unshare --mount --fork bash -c install_packages

step "the unit, as systemd reads it"
chroot "$root" systemd-analyze verify /lib/systemd/system/velunor-server.service
step "what the package left"
expect() { # path, its owner and mode as stat prints them
    local seen
    seen=$(chroot "$root" stat -c '%U:%G %a' "$1")
    echo "$1 $seen"
    [ "$seen" = "$2" ] || { echo "package-try: $1 should be $2"; exit 1; }
}
expect /etc/velunor/server.conf "root:velunor 640"
expect /var/lib/velunor "velunor:velunor 750"
chroot "$root" getent passwd velunor
export -f expect

display=120
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$root"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export display

# The service as its unit starts it, then the client against it, on a private loopback.
run_packages() {
    set -euo pipefail
    ip link set lo up
    mount -t proc proc "$root/proc"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    local unit=$root/lib/systemd/system/velunor-server.service
    local exec user group
    exec=$(sed -n 's/^ExecStart=//p' "$unit")
    user=$(sed -n 's/^User=//p' "$unit")
    group=$(sed -n 's/^Group=//p' "$unit")
    echo "package-try: starting as $user:$group: $exec"
    (umask 0077 && exec chroot "$root" setpriv --reuid="$user" --regid="$group" --init-groups \
        --no-new-privs --bounding-set=-all --inh-caps=-all -- $exec) \
        >"$work/server.out" 2>"$work/server.err" &
    local server=$!
    for _ in $(seq 100); do grep -q '^listening on' "$work/server.out" && break; sleep 0.1; done
    head -1 "$work/server.out"
    local address
    address=$(sed -n 's/^listening on //p' "$work/server.out" | head -1)
    curl -sS --max-time 5 -d version=1 "http://$address/api/checkVersion" | tee "$work/answer.xml"
    echo
    grep -q '<checkVersion><version>' "$work/answer.xml"
    expect /var/lib/velunor/velunor.sqlite "velunor:velunor 600"

    chroot "$root" useradd --create-home membre
    (exec chroot "$root" setpriv --reuid=membre --regid=membre --init-groups -- \
        env HOME=/home/membre DISPLAY=":$display" QT_QPA_PLATFORM=xcb velunor) \
        >"$work/client.log" 2>&1 &
    local client=$!
    sleep 6
    kill -0 "$client" || { echo "package-try: the client ended:"; cat "$work/client.log"; exit 1; }
    ffmpeg -loglevel error -y -f x11grab -video_size 1280x900 -i ":$display" -frames:v 1 \
        "$work/client.png"
    # The first screen's title bar, top left, is the theme's rose, not the screen's black.
    ffmpeg -loglevel error -i "$work/client.png" -vf crop=200:40:0:0 -f rawvideo -pix_fmt rgb24 - |
        python3 -c 'import sys; p = sys.stdin.buffer.read(); n = len(p) // 3
r, g = sum(p[0::3]) / n, sum(p[1::3]) / n
print(f"package-try: title bar mean red {r:.0f}, green {g:.0f}"); sys.exit(not (r > 180 and g < 100))'
    kill "$client" "$server"
    wait "$server" && echo "package-try: the server stopped cleanly on SIGTERM"
    wait "$client" || true
}
export -f run_packages
unshare --mount --net --fork bash -c run_packages
step "first screen of the client: $work/client.png"

# Booted by systemd-nspawn, where it can boot a container: the unit started by systemd itself,
# checked by a unit of the root's own that then powers the container off.
boot_check() {
    install -m 0755 scripts/package-boot-check.sh "$root/usr/local/bin/velunor-boot-check"
    printf '%s\n' '[Unit]' 'Description=Checks velunor-server as systemd runs it, then powers off' \
        'After=velunor-server.service' '[Service]' 'Type=oneshot' \
        'ExecStart=/usr/local/bin/velunor-boot-check' '[Install]' 'WantedBy=multi-user.target' \
        >"$root/etc/systemd/system/velunor-boot-check.service"
    chroot "$root" systemctl enable velunor-boot-check.service 2>/dev/null
    rm -f "$root/velunor-boot-check.log"
    timeout 180 systemd-nspawn -q --register=no --keep-unit --private-network -D "$root" -b \
        >"$work/boot.log" 2>&1 </dev/null || true
    if [ ! -s "$root/velunor-boot-check.log" ]; then
        step "systemd-nspawn could not boot the root here (its log: $work/boot.log);" \
            "the service was started as above, without systemd"
        return 0
    fi
    cat "$root/velunor-boot-check.log"
    cp "$root/velunor-boot-check.log" "$root/velunor-security.txt" "$work/" 2>/dev/null || true
    grep -q '^boot-check: ok' "$root/velunor-boot-check.log"
}
step "booting the root with systemd-nspawn"
boot_check

step "removing both, purging the server"
chroot "$root" dpkg -r velunor velunor-server
chroot "$root" dpkg -P velunor-server
for path in /etc/velunor/server.conf /var/lib/velunor /usr/bin/velunor /usr/bin/velunor-server; do
    [ ! -e "$root$path" ] || { echo "package-try: $path is left after the purge"; exit 1; }
done
step "done"
