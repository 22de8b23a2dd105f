#!/usr/bin/env bash
# fuzz.sh [SECONDS] [TARGET...]
#
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on
# the whole library) in build/fuzz and runs each for SECONDS (default 120). Targets:
# exif_fuzzer, bmp_fuzzer, bundle_fuzzer, decode_fuzzer, jpeg_dc_fuzzer, export_fuzzer, colour_fuzzer,
# heif_fuzzer, raw_fuzzer, proof_reply_fuzzer, cover_text_fuzzer (uploaded font bytes and cover title
# plans), print_plan_fuzzer (the print compositor's plans: hostile numbers, huge sizes, missing photos),
# bridge_record_fuzzer (the records and parameters one process of the application gets from the other),
# project_reader,
# the interface's project file reader, fuzzed in Node, and proof_service, the proof service's
# request handling fed random requests on loopback (default: all). Corpora grow in
# build/fuzz/corpus/; crashes land in build/fuzz/artifacts/. Keep each crash as a small file in
# native/tests/intake/regressions/<target>/ (native/tests/output/cover_text/regressions/ for the
# cover text, native/tests/output/regressions/print_plan_fuzzer/ for the plans,
# ui/src/documents/container/fuzz-regressions/ for
# the project reader, proof-service/test/fuzz-regressions/ for the proof service): the ordinary
# tests replay them. FUZZ_JOBS (default 2) bounds the build's
# parallelism. Installs Debian's clang and libclang-rt-14-dev if missing. Not part of CI.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-120}
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(exif_fuzzer bmp_fuzzer bundle_fuzzer decode_fuzzer jpeg_dc_fuzzer export_fuzzer colour_fuzzer heif_fuzzer raw_fuzzer proof_reply_fuzzer cover_text_fuzzer print_plan_fuzzer bridge_record_fuzzer project_reader proof_service)
BUILD=build/fuzz

log() { printf '[fuzz] %s\n' "$*" >&2; }
# The project file reader lives in the interface; its findings go to build/fuzz/artifacts too.
NATIVE_TARGETS=()
reader_status=0
for target in "${TARGETS[@]}"; do
  if [ "$target" = project_reader ]; then
    log "project_reader for ${SECONDS_EACH}s"
    (cd ui && npx tsx testing/fuzzProjectReader.ts "$SECONDS_EACH" "../$BUILD/artifacts/project_reader") || reader_status=1
  elif [ "$target" = proof_service ]; then
    log "proof_service for ${SECONDS_EACH}s"
    (cd proof-service && node --import tsx test/fuzz/run.ts "$SECONDS_EACH" "../$BUILD/artifacts/proof_service") || reader_status=1
  else
    NATIVE_TARGETS+=("$target")
  fi
done
[ ${#NATIVE_TARGETS[@]} -gt 0 ] || exit $reader_status
TARGETS=("${NATIVE_TARGETS[@]}")

# The fuzzing toolchain is not part of the everyday set-up; bring it in on first use.
need=()
command -v clang++ >/dev/null || need+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed' || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  log "installing ${need[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

SANITIZE="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -g"
CC=clang CXX=clang++ cmake -S native -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DALBORA_BUILD_FUZZ=ON -DALBORA_BUILD_APP=OFF -DALBORA_BUILD_TESTS=OFF -DALBORA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$SANITIZE" -DCMAKE_CXX_FLAGS="$SANITIZE" >/dev/null
cmake --build "$BUILD" --target "${TARGETS[@]}" -j"${FUZZ_JOBS:-2}" >/dev/null

# Small seeds of every format, made with libvips; a hand-made BMP and EXIF block.
SEEDS=$BUILD/seeds
if [ ! -d "$SEEDS" ]; then
  mkdir -p "$SEEDS/any" "$SEEDS/bmp" "$SEEDS/exif"
  if command -v vips >/dev/null; then
    vips xyz "$SEEDS/xyz.v" 24 16
    vips cast "$SEEDS/xyz.v" "$SEEDS/rgb.v" uchar
    vips bandjoin "$SEEDS/rgb.v $SEEDS/rgb.v" "$SEEDS/two.v"
    vips bandjoin "$SEEDS/two.v $SEEDS/rgb.v" "$SEEDS/four.v" 2>/dev/null || true
    vips extract_band "$SEEDS/four.v" "$SEEDS/three.v" 0 --n 3 2>/dev/null || cp "$SEEDS/rgb.v" "$SEEDS/three.v"
    vips copy "$SEEDS/three.v" "$SEEDS/any/a.jpg[Q=80]"
    vips copy "$SEEDS/three.v" "$SEEDS/any/b.jpg[Q=80,interlace]"
    vips resize "$SEEDS/three.v" "$SEEDS/big.v" 5
    vips copy "$SEEDS/big.v" "$SEEDS/any/b-120x80.jpg[Q=60,interlace]"
    # Wide enough that a 400-pixel thumbnail (3,200 across) and a 1,400-pixel display
    # rendition (11,200 across) are read by the DC-only path; flat, so the files stay small.
    vips black "$SEEDS/wide.v" 3200 8 --bands 3
    vips linear "$SEEDS/wide.v" "$SEEDS/wide3.v" 1 90 --uchar
    vips copy "$SEEDS/wide3.v" "$SEEDS/any/wide-3200x8.jpg[Q=50,interlace]"
    vips black "$SEEDS/wider.v" 11200 16
    vips copy "$SEEDS/wider.v" "$SEEDS/any/grey-11200x16.jpg[Q=50,interlace,restart_interval=4]" 2>/dev/null ||
      vips copy "$SEEDS/wider.v" "$SEEDS/any/grey-11200x16.jpg[Q=50,interlace]"
    vips copy "$SEEDS/rgb.v" "$SEEDS/any/grey.jpg[Q=80]"
    vips copy "$SEEDS/three.v" "$SEEDS/any/c.png"
    vips copy "$SEEDS/four.v" "$SEEDS/any/d.png" 2>/dev/null || true
    vips copy "$SEEDS/three.v" "$SEEDS/any/e.webp[lossless]"
    vips copy "$SEEDS/three.v" "$SEEDS/any/f.tif"
    # Phone photos: HEIC and AVIF, with a stored thumbnail, from Debian's heif-enc.
    if command -v heif-enc >/dev/null; then
      vips copy "$SEEDS/three.v" "$SEEDS/three.png"
      heif-enc -q 40 "$SEEDS/three.png" -o "$SEEDS/any/h.heic" >/dev/null
      heif-enc -q 40 -t 8 "$SEEDS/three.png" -o "$SEEDS/any/i.heic" >/dev/null
      heif-enc -q 40 -A "$SEEDS/three.png" -o "$SEEDS/any/j.avif" >/dev/null
      rm -f "$SEEDS/three.png"
    fi
    rm -f "$SEEDS"/*.v
  fi
  # The HEIF and RAW decoders alone: the HEIC and AVIF files above with a thumbnail side in
  # front, and the files the tests made (a HEIC turned by irot, a DNG with and without its
  # preview; native/tests/intake/regressions/*_fuzzer), which the fuzzers start from too.
  mkdir -p "$SEEDS/heif" "$SEEDS/raw"
  for f in "$SEEDS"/any/*.heic "$SEEDS"/any/*.avif; do
    [ -f "$f" ] || continue
    { printf '\x00'; cat "$f"; } > "$SEEDS/heif/00-$(basename "$f")"
    { printf '\x08'; cat "$f"; } > "$SEEDS/heif/08-$(basename "$f")"
  done
  cp native/tests/intake/regressions/heif_fuzzer/* "$SEEDS/heif/" 2>/dev/null || true
  cp native/tests/intake/regressions/raw_fuzzer/* "$SEEDS/raw/" 2>/dev/null || true
  # 2 x 2, 24-bit, bottom-up
  printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\x00\xff\x00\x00\xff\xff\x00\x00' > "$SEEDS/any/g.bmp"
  tail -c +3 "$SEEDS/any/g.bmp" > "$SEEDS/bmp/g.bmp-body"
  # TIFF header, IFD0 with Orientation = 6 (SHORT)
  printf 'II\x2a\x00\x08\x00\x00\x00\x01\x00\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00\x00' > "$SEEDS/exif/orientation.tif"
  cp "$SEEDS"/any/*.jpg "$SEEDS"/any/*.png "$SEEDS"/any/*.webp "$SEEDS/exif/" 2>/dev/null || true
  # The progressive JPEGs alone for the DC reader.
  mkdir -p "$SEEDS/dc"
  for f in "$SEEDS"/any/*.jpg; do
    if vipsheader -f interlaced "$f" 2>/dev/null | grep -q 1; then cp "$f" "$SEEDS/dc/"; fi
  done
  # The whole-engine targets read the request's sizes from the first byte: every file with
  # tiny sizes, tiny sizes plus a display rendition, 400 alone and 400 + 1400.
  mkdir -p "$SEEDS/request"
  for f in "$SEEDS"/any/*; do
    for choice in 14 95 02 83; do
      { printf "\\x$choice"; cat "$f"; } > "$SEEDS/request/$choice-$(basename "$f")"
    done
  done
fi
# Colour profiles (icc-profiles-free) and photos of every format carrying
# one; colour_fuzzer reads each as a photo and as a profile.
if [ ! -d "$SEEDS/colour" ]; then
  mkdir -p "$SEEDS/colour"
  for f in /usr/share/color/icc/*.icc /usr/share/color/icc/*.ICM; do
    [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] && cp "$f" "$SEEDS/colour/"
  done
  if command -v vips >/dev/null && [ -f /usr/share/color/icc/compatibleWithAdobeRGB1998.icc ]; then
    adobe=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
    vips black "$SEEDS/patch.v" 8 8 --bands 3
    vips linear "$SEEDS/patch.v" "$SEEDS/patch3.v" 1 120 --uchar
    for ext in jpg png tif webp; do vips copy "$SEEDS/patch3.v" "$SEEDS/colour/adobe.$ext[profile=$adobe]"; done
    rm -f "$SEEDS"/patch*.v
  fi
fi
# Proof service replies: an album list, an album, a sign reply, a refusal.
if [ ! -d "$SEEDS/reply" ]; then
  mkdir -p "$SEEDS/reply"
  printf '{"albums":[{"uuid":"a1","slug":"s","title":"T","spread_count":2}]}' > "$SEEDS/reply/list.json"
  printf '{"album":{"uuid":"a1","slug":"s","title":"T","spread_count":0}}' > "$SEEDS/reply/album.json"
  printf '{"spread_uuid":"p","left_key":"l","right_key":"r","thumb_key":"t","left_put":"https://s.example/l","right_put":"http://127.0.0.1:8123/r","thumb_put":"https://s.example/t"}' > "$SEEDS/reply/sign.json"
  printf '\x01{"error":"x","message":"y"}' > "$SEEDS/reply/refused.json"
fi
# Cover titles: the kept findings, a plain plan, and a plan with a real bundled face as upload.
if [ ! -d "$SEEDS/title" ]; then
  mkdir -p "$SEEDS/title"
  cp native/tests/output/cover_text/regressions/cover_text_fuzzer/* "$SEEDS/title/"
  plan='{"lines":[{"text":"Łódź ő č","size":40,"x":128,"y":100,"align":"center","opacity":0.9}],"color":"#ffffff","weight":600,"italic":true,"letterSpacing":2,"shadow":{"color":"rgba(0, 0, 0, 0.35)","blur":6,"offsetX":2,"offsetY":2}}'
  printf '\x00\x00%s' "$plan" > "$SEEDS/title/plain"
  face=ui/node_modules/@fontsource/marcellus/files/marcellus-latin-ext-400-normal.woff2
  if [ -f "$face" ]; then
    size=$(stat -c %s "$face")
    { printf "\\x$(printf %02x $((size >> 8)))\\x$(printf %02x $((size & 255)))"; cat "$face"; printf '%s' "$plan"; } > "$SEEDS/title/upload"
  fi
fi

# Print plans: the regression files (hostile by hand) and a plain inner spread.
if [ ! -d "$SEEDS/plan" ]; then
  mkdir -p "$SEEDS/plan"
  cp native/tests/output/regressions/print_plan_fuzzer/* "$SEEDS/plan/"
  printf '%s' '{"width":120,"height":60,"items":[{"type":"fill","x":0,"y":0,"w":60,"h":60,"color":"#ffffff"},{"type":"photo","photoId":"a","clip":{"x":4,"y":4,"w":50,"h":40,"radius":6},"fit":{"kind":"frame","cx":29,"cy":24,"rotation":15,"sx":-1.2,"sy":1.2}},{"type":"outline","x":64,"y":4,"w":50,"h":40,"color":"#ddd","lineWidth":2},{"type":"badge","number":1,"x":4,"y":4}],"photos":{"a":{"path":"/ok/a.jpg","longSide":60,"standIn":true}},"title":null}' > "$SEEDS/plan/inner.json"
fi

# Bridge records: the test program writes one call and one reply record as the bridge sends them.
if [ ! -d "$SEEDS/record" ]; then
  mkdir -p "$SEEDS/record"
  python3 - "$SEEDS/record" <<'PY'
import struct, sys
def record(params):
    return struct.pack('<IIQQ', 0x31524241, 0, 1, len(params)) + params
# GVariant "(yst)": byte 0, "null\0", padding to 8, uint64 0, then one offset byte
reply = bytes([0]) + b'null\0' + bytes(2) + struct.pack('<Q', 0) + bytes([6])
open(sys.argv[1] + '/reply', 'wb').write(record(reply))
open(sys.argv[1] + '/empty', 'wb').write(record(b''))
PY
fi

seeds_for() {
  case "$1" in
    exif_fuzzer) echo "$SEEDS/exif" ;;
    bmp_fuzzer) echo "$SEEDS/bmp" ;;
    jpeg_dc_fuzzer) echo "$SEEDS/dc" ;;
    heif_fuzzer) echo "$SEEDS/heif" ;;
    raw_fuzzer) echo "$SEEDS/raw" ;;
    bundle_fuzzer | decode_fuzzer | export_fuzzer) echo "$SEEDS/request" ;;
    colour_fuzzer) echo "$SEEDS/colour" ;;
    proof_reply_fuzzer) echo "$SEEDS/reply" ;;
    cover_text_fuzzer) echo "$SEEDS/title" ;;
    print_plan_fuzzer) echo "$SEEDS/plan" ;;
    bridge_record_fuzzer) echo "$SEEDS/record" ;;
    *) echo "$SEEDS/any" ;;
  esac
}

status=0
for target in "${TARGETS[@]}"; do
  corpus=$BUILD/corpus/$target
  artifacts=$BUILD/artifacts/$target/
  mkdir -p "$corpus" "$artifacts"
  log "$target for ${SECONDS_EACH}s"
  # Inputs are capped in size and time; a slow or hungry input is a finding as much as a crash.
  binary=$BUILD/fuzz/intake/$target
  [ -x "$binary" ] || binary=$BUILD/fuzz/output/$target
  [ -x "$binary" ] || binary=$BUILD/fuzz/shell/$target
  if ! "$binary" "$corpus" "$(seeds_for "$target")" -max_total_time="$SECONDS_EACH" \
      -max_len=65536 -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 -artifact_prefix="$artifacts" \
      -print_final_stats=1 2> "$BUILD/$target.log"; then
    log "$target found a problem: see $BUILD/$target.log and $artifacts"
    status=1
  fi
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$BUILD/$target.log" >&2 || true
done
[ $reader_status -eq 0 ] || status=1
exit $status
