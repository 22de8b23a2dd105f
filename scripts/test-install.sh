#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR (prefix /usr) and checks what a desktop reads:
# the desktop entry, the AppStream metainfo, the project file type (by name and by content),
# the icons and the executable. Usage: scripts/test-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
stage=$(mktemp -d "${TMPDIR:-/tmp}/albora-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT
fail() { echo "test-install: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
share="$stage/usr/share"

[ -x "$stage/usr/bin/albora" ] || fail "no executable at /usr/bin/albora"
desktop-file-validate "$share/applications/com.albora.app.desktop"
entry="$share/applications/com.albora.app.desktop"
for line in 'Exec=albora %f' 'Categories=Graphics;Photography;' 'MimeType=application/x-albora-project;' 'Icon=com.albora.app'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
appstreamcli validate --no-net "$share/metainfo/com.albora.app.metainfo.xml"

# The icon the entry names, at every size, and each PNG of the size its folder says.
for size in 16 22 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/com.albora.app.png"
  [ -f "$png" ] || fail "icon missing: $png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon of the wrong size: $png"
done
[ -f "$share/icons/hicolor/scalable/apps/com.albora.app.svg" ] || fail "scalable icon missing"

# The file type: compile the staged definition next to the system's, then ask GIO what a
# project file is by its name, and by its content when the name says nothing.
mime_xml="$share/mime/packages/com.albora.app.xml"
xmllint --noout "$mime_xml"
mkdir -p "$stage/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime_xml" "$stage/mime/packages/"
XDG_DATA_HOME="$stage" XDG_DATA_DIRS="$stage" update-mime-database "$stage/mime" 2>"$stage/mime-warnings"
[ ! -s "$stage/mime-warnings" ] || { cat "$stage/mime-warnings" >&2; fail "update-mime-database warned"; }
printf 'QUILLBO2\002\000\000\000{}' >"$stage/trip.album"
printf 'QUILLBO2\002\000\000\000{}' >"$stage/no-extension"
printf 'not a project' >"$stage/other.txt"
type_of() { GIO_USE_VFS=local XDG_DATA_HOME="$stage" XDG_DATA_DIRS="$stage" gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
[ "$(type_of "$stage/trip.album")" = application/x-albora-project ] || fail "*.album is $(type_of "$stage/trip.album")"
[ "$(type_of "$stage/no-extension")" = application/x-albora-project ] || fail "QUILLBO2 content is $(type_of "$stage/no-extension")"
[ "$(type_of "$stage/other.txt")" != application/x-albora-project ] || fail "a text file counts as a project"

echo "test-install: desktop entry, metainfo, file type and icons are valid"
