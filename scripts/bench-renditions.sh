#!/usr/bin/env bash
# bench-renditions.sh [PHOTOSET_DIR]
#
# Photos per second of the rendition engine (albora-rendition) over the benchmark photo set,
# beside vipsthumbnail doing the same job on the same files in the same run, and beside the
# decode-plus-encode floor of libjpeg-turbo's own tools (djpeg at the engine's IDCT scale piped
# into cjpeg, 4:4:4). Jobs: thumbnail only (400) and display plus thumbnail (1400 + 400);
# cold cache (fresh cache folder) and warm cache (the same requests again); one file at a time
# and two at a time (the list split in two, one process per half, for every tool alike).
# Then the cost of colour conversion: the same photos untagged and with an Adobe RGB profile.
#
# The photo set (the *.jpg files) is built with ../shared/photoset/make-photoset.sh into
# build/photoset when PHOTOSET_DIR is not given. Environment:
#   ALBORA_RENDITION   albora-rendition to measure (default: built here in build/bench-intake)
#   RUNS               repetitions of each measurement, the best is kept (default 3)
#   WARM_ROUNDS        times the list is requested again for the warm-cache rows (default 25)
#   ALBORA_CAMERA_FIXTURE  albora-camera-fixture (default: built here), which writes a photo as DNG
#   FORMAT_ROUNDS      thumbnails made of each phone/camera file per measurement (default 5)
#   FORMATS_ONLY=1     only the phone and camera formats part
#   COLOUR_ONLY=1      only the colour conversion cost part
#
# Last, phone and camera formats: the set's largest photo brought to 12 megapixels, as JPEG,
# as HEIC (heif-enc from Debian's libheif-examples, quality 50) and as DNG (its mosaic, with the
# JPEG itself as the embedded preview, as cameras store it), each made into a 400-pixel thumbnail
# from a fresh cache; the targets are HEIC at most 2x and RAW at most 1.2x the JPEG's time. The
# HEIC twice: without a stored thumbnail (the whole 12 MP picture is decoded: HEVC has no reduced
# decode like JPEG's IDCT scaling) and with one of 512 pixels (heif-enc -t 512), which serves the 400.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
ROOT=$(pwd)

PHOTOS=${1:-$ROOT/build/photoset}
RUNS=${RUNS:-3}
WARM_ROUNDS=${WARM_ROUNDS:-25}
WORK=$ROOT/build/bench-renditions
# One thread for libvips per process: each tool works on one photo at a time per process.
export VIPS_CONCURRENCY=1

log() { printf '[bench-renditions] %s\n' "$*" >&2; }

if ! ls "$PHOTOS"/*.jpg >/dev/null 2>&1; then
  log "building the photo set in $PHOTOS"
  bash "$ROOT/../shared/photoset/make-photoset.sh" "$PHOTOS"
fi
for tool in vipsthumbnail djpeg cjpeg; do
  command -v "$tool" >/dev/null || { log "missing $tool (Debian: libvips-tools, libjpeg-turbo-progs)"; exit 1; }
done

BIN=${ALBORA_RENDITION:-}
if [ -z "$BIN" ]; then
  log "building albora-rendition (Release)"
  cmake -S native -B build/bench-intake -G Ninja -DCMAKE_BUILD_TYPE=Release -DALBORA_BUILD_APP=OFF \
    -DALBORA_BUILD_TESTS=OFF -DALBORA_BUILD_BENCH=OFF >/dev/null
  cmake --build build/bench-intake --target albora-rendition -j2 >/dev/null
  BIN=$ROOT/build/bench-intake/tools/rendition/albora-rendition
fi

mapfile -t FILES < <(ls "$PHOTOS"/*.jpg | sort)
N=${#FILES[@]}
# Two interleaved halves, the same for every tool.
HALF_A=() HALF_B=()
for ((i = 0; i < N; i++)); do
  if ((i % 2 == 0)); then HALF_A+=("${FILES[i]}"); else HALF_B+=("${FILES[i]}"); fi
done

rm -rf "$WORK"
mkdir -p "$WORK"

now() { date +%s.%N; }
# CPU clock ticks (user + system) of this shell's finished children, into CHILD_TICKS. Called
# directly, never in $(...), which would read a fresh subshell of its own.
HZ=$(getconf CLK_TCK)
read_children_cpu() {
  local stat
  read -r -a stat < "/proc/$BASHPID/stat"
  # Fields 16 and 17 (cutime, cstime); the command name (field 2) has no spaces here.
  CHILD_TICKS=$((stat[15] + stat[16]))
}
# best_rate COUNT CMD...: runs CMD (after the per-run setup function, if any) RUNS times and
# prints the best photos per second and the least CPU milliseconds per photo.
best_rate() {
  local count=$1; shift
  local best=0 best_cpu=0 start end cpu0 cpu1 rate cpu
  for ((r = 0; r < RUNS; r++)); do
    [ "$(type -t setup_run)" = function ] && setup_run
    read_children_cpu
    cpu0=$CHILD_TICKS
    start=$(now)
    "$@"
    end=$(now)
    read_children_cpu
    cpu1=$CHILD_TICKS
    rate=$(awk -v n="$count" -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", n / (e - s) }')
    cpu=$(awk -v n="$count" -v a="$cpu0" -v b="$cpu1" -v hz="$HZ" 'BEGIN { printf "%.1f", 1000 * (b - a) / hz / n }')
    best=$(awk -v a="$best" -v b="$rate" 'BEGIN { print (b > a) ? b : a }')
    best_cpu=$(awk -v a="$best_cpu" -v b="$cpu" 'BEGIN { print (a == 0 || b < a) ? b : a }')
  done
  echo "$best $best_cpu"
}
# in_parallel CMD_A -- CMD_B: both at once, waits for both, fails if either failed.
two_halves() {
  local fn=$1
  "$fn" "${HALF_A[@]}" &
  local a=$!
  "$fn" "${HALF_B[@]}" &
  local b=$!
  wait "$a" && wait "$b"
}

# ---------------------------------------------------------------- the jobs
THUMB=400
DISPLAY=1400
OUT=$WORK/out
CACHE=$WORK/cache

albora_thumb() { "$BIN" "$THUMB" 0 --cache "$CACHE" --out "$OUT" "$@"; }
albora_display() { "$BIN" "$THUMB" "$DISPLAY" --cache "$CACHE" --out "$OUT" "$@"; }
vips_thumb() { vipsthumbnail -s "${THUMB}x${THUMB}>" -o "$OUT/%s_t.jpg[Q=82,subsample-mode=off,strip]" "$@" 2>/dev/null; }
vips_display() {
  vipsthumbnail -s "${DISPLAY}x${DISPLAY}>" -o "$OUT/%s_d.jpg[Q=87,subsample-mode=off,strip]" "$@" 2>/dev/null
  vipsthumbnail -s "${THUMB}x${THUMB}>" -o "$OUT/%s_t.jpg[Q=82,subsample-mode=off,strip]" "$@" 2>/dev/null
}

# The floor: the engine's own IDCT scale k/8 for the requested size, decode and 4:4:4 encode.
declare -A SCALE_THUMB=() SCALE_DISPLAY=()
while IFS=$'\t' read -r name w h; do
  for want in "$THUMB" "$DISPLAY"; do
    k=8
    for kk in 1 2 4; do
      if [ $(((w * kk + 7) / 8)) -ge "$want" ] || [ $(((h * kk + 7) / 8)) -ge "$want" ]; then k=$kk; break; fi
    done
    if [ "$want" = "$THUMB" ]; then SCALE_THUMB[$name]=$k; else SCALE_DISPLAY[$name]=$k; fi
  done
done < <(vipsheader "${FILES[@]}" 2>/dev/null | sed -nE 's/^(.*): ([0-9]+)x([0-9]+) .*/\1\t\2\t\3/p')
floor_thumb() {
  local f
  for f in "$@"; do
    djpeg -scale "${SCALE_THUMB[$f]}/8" "$f" | cjpeg -quality 82 -sample 1x1 > "$OUT/$(basename "$f").floor.jpg"
  done
}
floor_display() {
  local f
  for f in "$@"; do
    djpeg -scale "${SCALE_DISPLAY[$f]}/8" "$f" | cjpeg -quality 87 -sample 1x1 > "$OUT/$(basename "$f").floor.jpg"
  done
}

one_at_a_time() { "$1" "${FILES[@]}"; }
two_at_a_time() { two_halves "$1"; }
warm_list() {  # the list WARM_ROUNDS times over, for the warm-cache rows
  local fn=$1; shift
  local args=() i
  for ((i = 0; i < WARM_ROUNDS; i++)); do args+=("$@"); done
  "$fn" "${args[@]}"
}
warm_one() { warm_list "$1" "${FILES[@]}"; }
warm_two() {
  warm_list "$1" "${HALF_A[@]}" &
  local a=$!
  warm_list "$1" "${HALF_B[@]}" &
  local b=$!
  wait "$a" && wait "$b"
}

# Phone and camera formats (see the header); FORMATS_ONLY=1 runs this part alone.
formats_section() {
echo
FIXTURE=${ALBORA_CAMERA_FIXTURE:-}
if [ -z "$FIXTURE" ]; then
  log "building albora-camera-fixture"
  cmake -S native -B build/bench-intake -DALBORA_BUILD_TESTS=ON >/dev/null
  cmake --build build/bench-intake --target albora-camera-fixture -j2 >/dev/null
  FIXTURE=$ROOT/build/bench-intake/tests/intake/albora-camera-fixture
fi
if ! command -v heif-enc >/dev/null; then
  log "no heif-enc (Debian: libheif-examples): formats skipped"
  return 0
fi
# The set's largest photo at a phone's 12 megapixels (4032 x 3024), as a phone's JPEG.
BIG=$(ls -S "${FILES[@]}" | head -1)
FORMATS=$WORK/formats
mkdir -p "$FORMATS"
vips thumbnail "$BIG" "$FORMATS/photo.jpg[Q=90]" 4032 --height 3024 --size force --no-rotate
heif-enc -q 50 "$FORMATS/photo.jpg" -o "$FORMATS/photo.heic" >/dev/null
# The same with a stored 512-pixel thumbnail beside the primary image, which serves the 400.
heif-enc -q 50 -t 512 "$FORMATS/photo.jpg" -o "$FORMATS/photo-thumbnail.heic" >/dev/null
"$FIXTURE" dng "$FORMATS/photo.jpg" "$FORMATS/photo.dng"
FORMAT_ROUNDS=${FORMAT_ROUNDS:-5}
format_thumb() {  # the one file FORMAT_ROUNDS times, each from a fresh cache
  local i
  for ((i = 0; i < FORMAT_ROUNDS; i++)); do
    rm -rf "$CACHE"
    "$BIN" "$THUMB" 0 --cache "$CACHE" --out "$OUT" "$1" >/dev/null
  done
}
printf '| %-32s | %10s | %12s | %9s | %10s | %9s | %8s |\n' "thumbnail 400 of 4032x3024" "file size" "ms per photo" "vs JPEG" "ms CPU" "vs JPEG" "target"
printf '|%s|%s|%s|%s|%s|%s|%s|\n' "----------------------------------" "------------" "--------------" "-----------" \
  "------------" "-----------" "----------"
jpeg_ms="" jpeg_cpu=""
for name in photo.jpg photo.heic photo-thumbnail.heic photo.dng; do
  read -r rate cpu < <(best_rate "$FORMAT_ROUNDS" format_thumb "$FORMATS/$name")
  ms=$(awk -v r="$rate" 'BEGIN { printf "%.1f", 1000 / r }')
  [ "$name" = photo.jpg ] && jpeg_ms=$ms jpeg_cpu=$cpu
  ratio=$(awk -v a="$ms" -v b="$jpeg_ms" 'BEGIN { printf "%.2f", a / b }')
  cpu_ratio=$(awk -v a="$cpu" -v b="$jpeg_cpu" 'BEGIN { printf "%.2f", a / b }')
  target=$(case $name in *.heic) echo "<= 2.00" ;; *.dng) echo "<= 1.20" ;; *) echo "-" ;; esac)
  printf '| %-32s | %10s | %12s | %9s | %10s | %9s | %8s |\n' "$name" "$(stat -c %s "$FORMATS/$name")" "$ms" "$ratio" \
    "$cpu" "$cpu_ratio" "$target"
done
echo "best of $RUNS (ms CPU: user + system, least of $RUNS); each a fresh cache; photo-thumbnail.heic's 400 comes from its stored 512-pixel"
echo "thumbnail, photo.heic (none stored) from its whole primary image; the DNG's from its embedded"
echo "preview, read from the file without its raw data."
}

mkdir -p "$OUT"
if [ "${FORMATS_ONLY:-0}" = 1 ]; then
  formats_section
  exit 0
fi
log "$N photos from $PHOTOS; $RUNS runs each, best kept; $(nproc) cores; $(vips --version)"
if [ "${COLOUR_ONLY:-0}" != 1 ]; then

row() {  # label albora vips floor, each "photos-per-second cpu-ms-per-photo" or "-"
  local label=$1 a_rate a_cpu v_rate v_cpu f_rate f_cpu ratio_vips ratio_floor
  read -r a_rate a_cpu <<<"$2"
  read -r v_rate v_cpu <<<"$3"
  read -r f_rate f_cpu <<<"$4"
  v_cpu=${v_cpu:--} f_cpu=${f_cpu:--}
  ratio_vips=$( [ "$v_rate" = "-" ] && echo "-" || awk -v a="$a_rate" -v b="$v_rate" 'BEGIN { printf "%.2f", a / b }')
  ratio_floor=$( [ "$f_rate" = "-" ] && echo "-" || awk -v a="$a_rate" -v b="$f_rate" 'BEGIN { printf "%.0f %%", 100 * a / b }')
  printf '| %-46s | %7s | %7s | %7s | %7s | %6s | %7s | %7s | %7s |\n' "$label" "$a_rate" "$v_rate" "$ratio_vips" \
    "$f_rate" "$ratio_floor" "$a_cpu" "$v_cpu" "$f_cpu"
}

printf '| %-46s | %7s | %7s | %7s | %7s | %6s | %7s | %7s | %7s |\n' "job" "albora" "vips" "ratio" "floor" "floor%" \
  "albora" "vips" "floor"
printf '| %-46s | %7s | %7s | %7s | %7s | %6s | %7s | %7s | %7s |\n' "" "p/s" "p/s" "a/v" "p/s" "a/f" \
  "ms CPU" "ms CPU" "ms CPU"
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' "------------------------------------------------" "---------" "---------" \
  "---------" "---------" "--------" "---------" "---------" "---------"
for job in thumb display; do
  for par in 1 2; do
    runner=$([ "$par" = 1 ] && echo one_at_a_time || echo two_at_a_time)
    label_job=$([ "$job" = thumb ] && echo "thumbnail 400" || echo "display 1400 + thumbnail 400")
    setup_run() { rm -rf "$CACHE" "$OUT"; mkdir -p "$OUT"; }
    # The three tools take turns within each run, so that they share the same machine load.
    a="0 0" v="0 0" f="0 0"
    for ((turn = 0; turn < RUNS; turn++)); do
      a=$(RUNS=1 best_rate "$N" "$runner" "albora_$job" | awk -v prev="$a" 'BEGIN { split(prev, p, " ") } { r = ($1 > p[1]) ? $1 : p[1]; c = (p[2] == 0 || $2 < p[2]) ? $2 : p[2]; print r, c }')
      v=$(RUNS=1 best_rate "$N" "$runner" "vips_$job" | awk -v prev="$v" 'BEGIN { split(prev, p, " ") } { r = ($1 > p[1]) ? $1 : p[1]; c = (p[2] == 0 || $2 < p[2]) ? $2 : p[2]; print r, c }')
      f=$(RUNS=1 best_rate "$N" "$runner" "floor_$job" | awk -v prev="$f" 'BEGIN { split(prev, p, " ") } { r = ($1 > p[1]) ? $1 : p[1]; c = (p[2] == 0 || $2 < p[2]) ? $2 : p[2]; print r, c }')
    done
    row "$label_job, cold, $par at a time" "$a" "$v" "$f"
    unset -f setup_run
    # Warm: the same requests again once the cache is filled.
    "$runner" "albora_$job"
    warm=$([ "$par" = 1 ] && echo warm_one || echo warm_two)
    a=$(best_rate $((N * WARM_ROUNDS)) "$warm" "albora_$job")
    row "$label_job, warm, $par at a time" "$a" "-" "-"
  done
done
echo
echo "p/s: photos per second (best of $RUNS); ms CPU: user + system CPU per photo (least of $RUNS);"
echo "floor: djpeg -scale k/8 | cjpeg -sample 1x1 at the engine's own k, one process pair per photo."
fi

# ---------------------------------------------------------------- colour
# What colour conversion costs: the photos with every marker dropped (jpegtran -copy none,
# lossless), as they are and with an Adobe RGB profile spliced in (one APP2 segment after SOI;
# the compressed image is byte for byte the same), thumbnail 400, cold, one at a time;
# vipsthumbnail converts to sRGB too (-e srgb) on the tagged copies. The engine builds one
# transform per profile per process.
ADOBE=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc
if [ -f "$ADOBE" ]; then
  PLAIN=$WORK/plain TAGGED=$WORK/tagged
  mkdir -p "$PLAIN" "$TAGGED"
  size=$(stat -c %s "$ADOBE")
  length=$((2 + 14 + size))
  PLAIN_FILES=() TAGGED_FILES=()
  for f in "${FILES[@]}"; do
    p=$PLAIN/$(basename "$f") t=$TAGGED/$(basename "$f")
    jpegtran -copy none "$f" > "$p"
    {
      head -c 2 "$p"
      printf '\xff\xe2'"$(printf '\\x%02x\\x%02x' $((length >> 8)) $((length & 255)))"'ICC_PROFILE\x00\x01\x01'
      cat "$ADOBE"
      tail -c +3 "$p"
    } > "$t"
    PLAIN_FILES+=("$p") TAGGED_FILES+=("$t")
  done
  albora_tagged() { albora_thumb "$@"; }
  vips_tagged() { vipsthumbnail -e srgb -s "${THUMB}x${THUMB}>" -o "$OUT/%s_t.jpg[Q=82,subsample-mode=off,strip]" "$@" 2>/dev/null; }
  setup_run() { rm -rf "$CACHE" "$OUT"; mkdir -p "$OUT"; }
  plain=$(best_rate "$N" albora_thumb "${PLAIN_FILES[@]}")
  tagged=$(best_rate "$N" albora_tagged "${TAGGED_FILES[@]}")
  vips_plain=$(best_rate "$N" vips_thumb "${PLAIN_FILES[@]}")
  vips_converting=$(best_rate "$N" vips_tagged "${TAGGED_FILES[@]}")
  unset -f setup_run
  # Untimed: which photos were converted.
  rm -rf "$CACHE"
  converted=$("$BIN" --trace "$THUMB" 0 --cache "$CACHE" --out "$OUT" "${TAGGED_FILES[@]}" 2>&1 >/dev/null | grep -c 'colour=converted' || true)
  echo
  printf '| %-46s | %7s | %7s | %7s | %7s |\n' "thumbnail 400, cold, 1 at a time" "albora" "ms CPU" "vips" "ms CPU"
  printf '|%s|%s|%s|%s|%s|\n' "------------------------------------------------" "---------" "---------" "---------" "---------"
  read -r pr pc <<<"$plain"; read -r tr tc <<<"$tagged"; read -r vr vc <<<"$vips_plain"; read -r wr wc <<<"$vips_converting"
  printf '| %-46s | %7s | %7s | %7s | %7s |\n' "untagged (no conversion)" "$pr" "$pc" "$vr" "$vc"
  printf '| %-46s | %7s | %7s | %7s | %7s |\n' "Adobe RGB embedded (converted to sRGB)" "$tr" "$tc" "$wr" "$wc"
  awk -v a="$pc" -v b="$tc" -v r="$pr" -v t="$tr" -v n="$converted" -v total="$N" 'BEGIN {
    printf "conversion cost: %+.1f %% CPU per photo, %+.1f %% time (%d of %d photos converted)\n", 100 * (b - a) / a, 100 * (r - t) / t, n, total }'
  awk -v a="$tr" -v v="$wr" 'BEGIN { printf "albora / vipsthumbnail -e srgb on the tagged photos: %.2f\n", a / v }'
fi

[ "${COLOUR_ONLY:-0}" = 1 ] && exit 0

# ---------------------------------------------------------------- memory
# Peak memory of one request (from bytes), against the budget of the source's bytes plus three
# times the image as decoded. Each file is the second request of its process: the first, a
# small photo, brings in the codecs' code and tables, which are no part of any one request.
# Every allocation of 64 KiB or more is its own mapping, returned at once when freed, so the
# resident peak follows the live allocations (within the kernel's counting slack of ~256 KiB).
echo
printf '| %-40s | %11s | %-16s | %12s | %12s | %6s |\n' "file (display 1400 + thumbnail 400)" "decoder" "decoded" "peak growth" "budget" "within"
printf '|%s|%s|%s|%s|%s|%s|\n' "------------------------------------------" "-------------" "------------------" "--------------" "--------------" "--------"
mapfile -t LARGEST < <(ls -S "${FILES[@]}" | head -4)
WARMUP=$(ls -S "${FILES[@]}" | tail -1)
mapfile -t SAMPLES < <(printf '%s\n' "${LARGEST[@]}"; ls "$PHOTOS"/formats/* 2>/dev/null | grep -v heic)
# display + thumbnail for every sample, then thumbnail only for the largest photos
for ((i = 0; i < ${#SAMPLES[@]} + ${#LARGEST[@]}; i++)); do
  if ((i < ${#SAMPLES[@]})); then f=${SAMPLES[i]} display=$DISPLAY job=""; else f=${LARGEST[i - ${#SAMPLES[@]}]} display=0 job=" (thumbnail only)"; fi
  mkdir -p "$WORK/memory"
  trace=$(GLIBC_TUNABLES=glibc.malloc.mmap_threshold=65536 \
    "$BIN" --bytes --trace "$THUMB" "$display" --out "$WORK/memory" "$WARMUP" "$f" 2>&1 >/dev/null) || continue
  line=$(grep -F "$f: " <<<"$trace" | tail -1)
  decoder=$(sed -nE 's/.*: (fast-dc|fast|general) k=([0-9]+).*/\1 k=\2/p' <<<"$line")
  decoded=$(sed -nE 's/.*decoded=([0-9]+x[0-9]+x[0-9]+).*/\1/p' <<<"$line")
  source_bytes=$(sed -nE 's/.*source_bytes=([0-9]+).*/\1/p' <<<"$line")
  peak=$(sed -nE 's/.*peak_growth_kib=([0-9-]+).*/\1/p' <<<"$line")
  budget=$(awk -v d="$decoded" -v s="$source_bytes" 'BEGIN { split(d, a, "x"); printf "%d", (s + 3 * a[1] * a[2] * a[3]) / 1024 }')
  within=$([ "$peak" -le "$budget" ] && echo yes || echo NO)
  printf '| %-40s | %11s | %-16s | %8s KiB | %8s KiB | %6s |\n' "$(basename "$f")$job" "$decoder" "$decoded" "$peak" "$budget" "$within"
done

formats_section
