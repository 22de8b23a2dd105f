#!/usr/bin/env bash
# bench-renditions.sh [PHOTOSET_DIR]
#
# Photos per second of the rendition engine (albora-rendition) over the benchmark photo set,
# beside vipsthumbnail doing the same job on the same files in the same run, and beside the
# decode-plus-encode floor of libjpeg-turbo's own tools (djpeg at the engine's IDCT scale piped
# into cjpeg, 4:4:4). Jobs: thumbnail only (400) and display plus thumbnail (1400 + 400);
# cold cache (fresh cache folder) and warm cache (the same requests again); one file at a time
# and two at a time (the list split in two, one process per half, for every tool alike).
#
# The photo set (the *.jpg files) is built with ../shared/photoset/make-photoset.sh into
# build/photoset when PHOTOSET_DIR is not given. Environment:
#   ALBORA_RENDITION   albora-rendition to measure (default: built here in build/bench-intake)
#   RUNS               repetitions of each measurement, the best is kept (default 3)
#   WARM_ROUNDS        times the list is requested again for the warm-cache rows (default 25)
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
# best_rate COUNT CMD...: runs CMD (after the per-run setup function, if any) RUNS times and
# prints the best photos-per-second.
best_rate() {
  local count=$1; shift
  local best=0 start end rate
  for ((r = 0; r < RUNS; r++)); do
    [ "$(type -t setup_run)" = function ] && setup_run
    start=$(now)
    "$@"
    end=$(now)
    rate=$(awk -v n="$count" -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", n / (e - s) }')
    best=$(awk -v a="$best" -v b="$rate" 'BEGIN { print (b > a) ? b : a }')
  done
  echo "$best"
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

mkdir -p "$OUT"
log "$N photos from $PHOTOS; $RUNS runs each, best kept; $(nproc) cores; $(vips --version)"

row() {  # job parallel albora vips floor
  local ratio_vips ratio_floor
  ratio_vips=$( [ "$4" = "-" ] && echo "-" || awk -v a="$3" -v b="$4" 'BEGIN { printf "%.2f", a / b }')
  ratio_floor=$( [ "$5" = "-" ] && echo "-" || awk -v a="$3" -v b="$5" 'BEGIN { printf "%.0f %%", 100 * a / b }')
  printf '| %-34s | %8s | %8s | %13s | %8s | %10s |\n' "$1" "$3" "$4" "$ratio_vips" "$5" "$ratio_floor"
}

printf '| %-34s | %8s | %8s | %13s | %8s | %10s |\n' "job (photos per second)" "albora" "vips" "albora / vips" "floor" "of floor"
printf '|%s|%s|%s|%s|%s|%s|\n' "------------------------------------" "----------" "----------" "---------------" "----------" "------------"
for job in thumb display; do
  for par in 1 2; do
    runner=$([ "$par" = 1 ] && echo one_at_a_time || echo two_at_a_time)
    label_job=$([ "$job" = thumb ] && echo "thumbnail 400" || echo "display 1400 + thumbnail 400")
    setup_run() { rm -rf "$CACHE" "$OUT"; mkdir -p "$OUT"; }
    a=$(best_rate "$N" "$runner" "albora_$job")
    v=$(best_rate "$N" "$runner" "vips_$job")
    f=$(best_rate "$N" "$runner" "floor_$job")
    unset -f setup_run
    row "$label_job, cold, $par at a time" "$par" "$a" "$v" "$f"
    # Warm: the cache filled by the last cold run stays.
    warm=$([ "$par" = 1 ] && echo warm_one || echo warm_two)
    a=$(best_rate $((N * WARM_ROUNDS)) "$warm" "albora_$job")
    row "$label_job, warm, $par at a time" "$par" "$a" "-" "-"
  done
done

# ---------------------------------------------------------------- memory
# Peak memory of one request (one process per file, from bytes), against the budget of the
# source's bytes plus three times the image as decoded.
echo
printf '| %-40s | %9s | %-16s | %12s | %12s | %6s |\n' "file (display 1400 + thumbnail 400)" "decoder" "decoded" "peak growth" "budget" "within"
printf '|%s|%s|%s|%s|%s|%s|\n' "------------------------------------------" "-----------" "------------------" "--------------" "--------------" "--------"
mapfile -t SAMPLES < <(ls -S "${FILES[@]}" | head -4; ls "$PHOTOS"/formats/* 2>/dev/null | grep -v heic)
for f in "${SAMPLES[@]}"; do
  trace=$("$BIN" --bytes --trace "$THUMB" "$DISPLAY" "$f" 2>&1 >/dev/null) || continue
  line=$(grep -m1 ' k=' <<<"$trace")
  decoder=$(sed -nE 's/.*: (fast-dc|fast|general) k=([0-9]+).*/\1 k=\2/p' <<<"$line")
  decoded=$(sed -nE 's/.*decoded=([0-9]+x[0-9]+x[0-9]+).*/\1/p' <<<"$line")
  source_bytes=$(sed -nE 's/.*source_bytes=([0-9]+).*/\1/p' <<<"$line")
  peak=$(sed -nE 's/peak memory growth: ([0-9-]+) KiB/\1/p' <<<"$trace")
  budget=$(awk -v d="$decoded" -v s="$source_bytes" 'BEGIN { split(d, a, "x"); printf "%d", (s + 3 * a[1] * a[2] * a[3]) / 1024 }')
  within=$([ "$peak" -le "$budget" ] && echo yes || echo NO)
  printf '| %-40s | %9s | %-16s | %8s KiB | %8s KiB | %6s |\n' "$(basename "$f")" "$decoder" "$decoded" "$peak" "$budget" "$within"
done
