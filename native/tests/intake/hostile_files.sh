#!/usr/bin/env bash
# hostile_files.sh RENDITION_TOOL FOLDER...
#
# Runs every file in the folders, and a few special files named like photos, through the
# rendition tool in thumbnail-only, display and bytes modes, each under a 2 GiB address-space
# limit and a time limit. Every run must end with a bundle (status 0) or an error text (status
# 1, something on standard error): never by a signal, a hang or a usage error.
set -u
tool=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Special files: a FIFO, a link to an endless device, a folder, all named *.jpg.
mkfifo "$work/pipe.jpg"
ln -s /dev/zero "$work/zero.jpg"
mkdir "$work/folder.jpg"
files=("$work/pipe.jpg" "$work/zero.jpg" "$work/folder.jpg" /dev/zero)
for folder in "$@"; do
  for file in "$folder"/*; do [ -f "$file" ] && files+=("$file"); done
done

failures=0
run() {
  local file=$1
  shift
  local status
  (
    ulimit -v 2097152
    exec timeout -s KILL 30 "$tool" "$@" --cache "$work/cache" "$file" > /dev/null 2> "$work/stderr"
  )
  status=$?
  if [ $status -eq 0 ]; then
    return
  fi
  if [ $status -eq 1 ] && [ -s "$work/stderr" ]; then
    return
  fi
  failures=$((failures + 1))
  printf 'FAIL %s (%s): status %d: %s\n' "$file" "$*" $status "$(head -c 300 "$work/stderr")"
}

for file in "${files[@]}"; do
  run "$file" 400 0
  run "$file" 400 1400
  run "$file" --bytes 400 0
  run "$file" --bytes 400 1400
done
echo "${#files[@]} files, 4 modes each, $failures failures"
[ $failures -eq 0 ]
