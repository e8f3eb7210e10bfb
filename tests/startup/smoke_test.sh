#!/usr/bin/env bash
# The program runs from a program folder of its own: copy it there, start it, see it alive, end it.
set -euo pipefail
program="$1"
folder=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$folder" "$home"' EXIT
cp "$program" "$folder/XeLorvan"
HOME="$home" XDG_RUNTIME_DIR="$home" XDG_CACHE_HOME="$home/cache" "$folder/XeLorvan" &
pid=$!
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"; echo "the program ended by itself"; exit 1
fi
kill -TERM "$pid"
wait "$pid" || true
[ -d "$folder/設定" ] || { echo "the settings folder was not created"; exit 1; }
echo "started and ended"
