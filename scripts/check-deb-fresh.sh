#!/usr/bin/env bash
# Installs the built Debian package on a fresh Debian 12 (debootstrap into a folder under /tmp,
# run as root) and checks it there as a user's machine would have it: apt pulls every dependency,
# every library of the executable and of the web process module resolves, the desktop entry, the
# icons and the project file type are registered, and the installed albora starts under Xvfb,
# loads its web process module and shows its window (a screenshot is kept next to the log).
# Downloads a few hundred MB, so it is not part of `make test`.
# Usage: sudo scripts/check-deb-fresh.sh [PACKAGE.deb]
#   MIRROR=http://deb.debian.org/debian  the Debian mirror
#   SECURITY_MIRROR=...                  its security updates (default: MIRROR's debian-security)
#   KEEP=1                               keep the fresh system afterwards (unmounted)
set -euo pipefail
cd "$(dirname "$0")/.."

deb=${1:-$(ls -t build/native/package/albora_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "check-deb-fresh: no package; run make deb first" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "check-deb-fresh: debootstrap and chroot need root" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "check-deb-fresh: needs debootstrap (apt install debootstrap)" >&2; exit 1; }
mirror=${MIRROR:-http://deb.debian.org/debian}

work=$(mktemp -d /tmp/albora-fresh-XXXXXX)
root="$work/root"
log="$work/check.log"
cleanup() {
  # What albora started in there (the session bus, portals) is stopped, and everything mounted
  # under the folder (proc, sys, dev, the document portal's FUSE mount) is unmounted before
  # anything is deleted, so nothing of the host goes with it.
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/mounts | sort -r | while read -r m; do umount -l "$m" || true; done
  if [ "${KEEP:-}" = 1 ]; then
    echo "check-deb-fresh: the fresh system stays in $root"
  elif ! grep -qs " $work/" /proc/mounts; then
    rm -rf "$root"
  else
    echo "check-deb-fresh: still mounted under $work, not deleted" >&2
  fi
}
trap cleanup EXIT
trap "exit 130" INT TERM
say() { printf '[check-deb-fresh] %s\n' "$*" | tee -a "$log" >&2; }

say "debootstrap bookworm from $mirror into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  case "$m" in
    proc) mount -t proc proc "$root/proc" ;;
    sys) mount -t sysfs sys "$root/sys" ;;
    *) mount --bind "/$m" "$root/$m" ;;
  esac
done
mkdir -p "$root/dev/shm"
cp "$deb" "$root/tmp/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# What the Debian installer writes: the release, its updates and security updates.
security=${SECURITY_MIRROR:-${mirror%/debian}/debian-security}
cat >"$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES

cat >"$root/tmp/inside.sh" <<'INSIDE'
#!/bin/bash
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "== $*"; }

step "apt install the package"
apt-get update -q >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; fail "apt-get update"; }
apt-get install -y -q /tmp/albora_*.deb >>/tmp/apt.log 2>&1 || { tail -n 40 /tmp/apt.log; fail "apt install ./albora_*.deb"; }
echo "  $(grep -o '[0-9]* newly installed' /tmp/apt.log | tail -n 1) with albora"
dpkg -s albora | sed -n 's/^\(Version\|Depends\): /  &/p'

step "every library resolves"
files=(/usr/bin/albora $(dpkg -L albora | grep '\.so$'))
[ "${#files[@]}" -gt 1 ] || fail "the package installs no web process module"
for f in "${files[@]}"; do
  echo "  $f"
  missing=$(ldd "$f" | grep 'not found' || true)
  [ -z "$missing" ] || fail "$f: $missing"
done

step "desktop entry, icons, file type"
entry=/usr/share/applications/com.albora.app.desktop
[ -f "$entry" ] || fail "no desktop entry"
[ -f /usr/share/icons/hicolor/48x48/apps/com.albora.app.png ] || fail "no 48px icon"
[ -f /usr/share/icons/hicolor/scalable/apps/com.albora.app.svg ] || fail "no scalable icon"
[ -f /usr/share/mime/packages/com.albora.app.xml ] || fail "no MIME definition"
# update-mime-database ran (the shared-mime-info trigger): the compiled database knows the type.
grep -q 'application/x-albora-project' /usr/share/mime/globs2 || fail "the MIME database was not updated"
if command -v gtk-update-icon-cache >/dev/null; then
  grep -q com.albora.app /usr/share/icons/hicolor/icon-theme.cache || fail "the icon cache lacks the icon"
  echo "  the hicolor icon cache has com.albora.app"
fi
# Tools for the checks below (gio, Xvfb, xdotool, import), not needed by Albora itself.
apt-get install -y -q --no-install-recommends libglib2.0-bin xvfb xauth xdotool imagemagick dbus dbus-x11 >/dev/null
printf 'QUILLBO2\002\000\000\000{}' >/tmp/trip.album
printf 'QUILLBO2\002\000\000\000{}' >/tmp/no-extension
for f in /tmp/trip.album /tmp/no-extension; do
  type=$(gio info -a standard::content-type "$f" | sed -n 's/.*standard::content-type: //p')
  echo "  $f is $type"
  [ "$type" = application/x-albora-project ] || fail "$f is $type"
done
if command -v update-desktop-database >/dev/null; then
  grep -q 'application/x-albora-project=com.albora.app.desktop' /usr/share/applications/mimeinfo.cache \
    || fail "the desktop database does not open project files with Albora"
  echo "  mimeinfo.cache opens project files with com.albora.app.desktop"
fi

step "the installed albora starts under Xvfb"
cd /tmp
export HOME=/root XDG_RUNTIME_DIR=/tmp/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
Xvfb :77 -screen 0 1400x900x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
export DISPLAY=:77
until xdotool getmouselocation >/dev/null 2>&1; do
  kill -0 "$xvfb" || fail "Xvfb did not start: $(cat /tmp/xvfb.log)"
  sleep 0.2
done
dbus-run-session -- albora >/tmp/albora.log 2>&1 &
app=$!
# Signals, not time: the window by its title, then a web process that mapped the module.
until xdotool search --name '^Albora$' >/dev/null 2>&1; do
  kill -0 "$app" 2>/dev/null || fail "albora exited: $(cat /tmp/albora.log)"
  sleep 0.5
done
echo "  window: $(xdotool search --name '^Albora$' | head -n 1)"
module_loaded() {
  for p in $(pgrep -f WebKitWebProcess); do grep -q '/albora/web-extensions/' "/proc/$p/maps" 2>/dev/null && return 0; done
  return 1
}
until module_loaded; do
  kill -0 "$app" 2>/dev/null || fail "albora exited: $(cat /tmp/albora.log)"
  sleep 0.5
done
echo "  a web process loaded $(for p in $(pgrep -f WebKitWebProcess); do grep -o '/[^ ]*/albora/web-extensions/[^ ]*' /proc/$p/maps; done | sort -u)"
# The welcome screen is drawn when the window holds more than a blank background.
until [ "$(import -window root -format '%k' info: 2>/dev/null || echo 0)" -gt 50 ]; do
  kill -0 "$app" 2>/dev/null || fail "albora exited: $(cat /tmp/albora.log)"
  sleep 0.5
done
import -window root /tmp/fresh-albora.png
echo "  the window shows $(import -window root -format '%k' info:) colours; /tmp/fresh-albora.png"
kill "$app" "$xvfb" 2>/dev/null || true
wait 2>/dev/null || true
step "all checks passed"
INSIDE
chmod +x "$root/tmp/inside.sh"

say "installing and checking inside the fresh system (log: $log)"
status=0
chroot "$root" /tmp/inside.sh >>"$log" 2>&1 || status=$?
grep -E '^(==|  |FAILED)' "$log" >&2 || true
[ -f "$root/tmp/fresh-albora.png" ] && cp "$root/tmp/fresh-albora.png" "$work/"
[ -f "$root/tmp/albora.log" ] && cp "$root/tmp/albora.log" "$work/"
if [ "$status" = 0 ]; then say "passed: $work"; else say "FAILED (status $status): see $log"; fi
exit "$status"
