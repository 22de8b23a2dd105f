#!/usr/bin/env bash
# Installs what building, running and testing Albora needs on Debian 12: the Debian packages
# (only those missing; sudo only when not root) and the interface's npm packages (only when
# package-lock.json changed since the last install). Safe to run any number of times.
set -euo pipefail
cd "$(dirname "$0")/.."

log() { printf '[bootstrap] %s\n' "$*" >&2; }

DEBIAN_PACKAGES=(
  # native build
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev nlohmann-json3-dev libbrotli-dev libfontconfig-dev libpango1.0-dev libcairo2-dev libfreetype-dev libx11-dev
  libturbojpeg0-dev libpng-dev libwebp-dev libtiff-dev libgif-dev libhwy-dev
  # phone photos (HEIC through libde265, AVIF through dav1d/aom) and camera RAW files
  libheif-dev libheif1 libde265-0 libdav1d6 libraw-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # colour management
  liblcms2-dev zlib1g-dev
  # proof publishing: HTTP from the native half, the account token in the desktop keyring
  libsoup-3.0-dev libsecret-1-dev
  # interface build and tests
  nodejs npm chromium chromium-driver
  # running the real application under test
  # (dbus-daemon also hosts the stand-in desktop portal of the native colour tests)
  xvfb xauth webkit2gtk-driver dbus dbus-daemon xdotool
  # the README's export dialog screenshot is read from the X display
  imagemagick
  # a keyring daemon on the proof test's own D-Bus session
  gnome-keyring libsecret-tools
  # benchmarks and photo fixtures
  libvips-tools libjpeg-turbo-progs brotli
  # colour test photos: profiles made with lcms2's tools, an Adobe RGB compatible profile
  liblcms2-utils icc-profiles-free
  # HEIC and AVIF seeds for the fuzzers and the benchmark (heif-enc)
  libheif-examples
  # checking exported PDF files in tests (qpdf; pdfinfo's page boxes), and the colour profiles
  # exported files carry
  qpdf poppler-utils libimage-exiftool-perl
  fonts-dejavu-core
  # desktop integration: icons, validating the installed entry, metainfo and file type, packaging
  librsvg2-bin desktop-file-utils appstream shared-mime-info libglib2.0-bin libxml2-utils file dpkg-dev
)

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  # nodejs/npm may come from elsewhere (a newer Node on PATH is fine)
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  log "installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages of the interface; never let a test tool download a browser of its own.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
stamp=ui/node_modules/.albora-lock-stamp
want=$(sha256sum ui/package-lock.json | cut -c1-64)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  log "installing npm packages (npm ci)"
  (cd ui && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" > "$stamp"
fi
# The proof service has packages of its own.
stamp=proof-service/node_modules/.albora-lock-stamp
want=$(sha256sum proof-service/package-lock.json | cut -c1-64)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  log "installing proof service npm packages (npm ci)"
  (cd proof-service && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" > "$stamp"
fi
# End-to-end tests live beside ui/ and resolve their packages through it.
[ -e e2e/node_modules ] || ln -s ../ui/node_modules e2e/node_modules
