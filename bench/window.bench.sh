#!/usr/bin/env bash
# Cold start of the desktop window to its first painted frame: the start page
# (index.html with its start-up command) against the same window on a bare page,
# each run a new process with a fresh data folder, alternated, medians printed.
# Usage: bench/window.bench.sh [build-dir]   (or AMBARLIS_BIN=...; runs under xvfb-run)
set -uo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${WINDOW_BENCH_ROUNDS:-7}"

if [ "${AMBARLIS_WINDOW_INNER:-}" != 1 ]; then
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "window start: dilewati: xvfb-run tidak terpasang"
    exit 0
  fi
  export AMBARLIS_BIN="${AMBARLIS_BIN:-$repo/${1:-build}/ambarlis}"
  exec env AMBARLIS_WINDOW_INNER=1 xvfb-run -a -s "-screen 0 1600x1000x24" "$0"
fi

bin="$AMBARLIS_BIN"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare"
printf '<!doctype html><html lang="id"><head><meta charset="utf-8"><title>kosong</title></head><body><p>kosong</p></body></html>\n' \
  > "$work/bare/index.html"

# Prints the milliseconds from exec to the first painted frame; empty on failure.
start_ms() {
  local data="$work/data-$RANDOM$RANDOM" start painted
  start=$(date +%s%3N)
  painted=$(env AMBARLIS_TEST=1 AMBARLIS_TEST_PAINT=1 "$@" "$bin" --data-dir "$data" 2>/dev/null |
    awk '/^AMBARLIS_PAINTED / {print $2; exit}')
  rm -rf "$data"
  [ -n "$painted" ] && echo $((painted - start))
}

median() { sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR + 1) / 2)]}'; }

start_page() { start_ms; }
bare_page() { start_ms AMBARLIS_TEST_PAGE="$work/bare/index.html"; }

start_page >/dev/null; bare_page >/dev/null  # page cache and fonts, for both alike
: > "$work/start.txt"; : > "$work/bare.txt"
for _ in $(seq 1 "$rounds"); do
  start_page >> "$work/start.txt"
  bare_page >> "$work/bare.txt"
done
s=$(median < "$work/start.txt")
b=$(median < "$work/bare.txt")
if [ -z "$s" ] || [ -z "$b" ]; then
  echo "window start: gagal mengukur (tidak ada frame yang tergambar)"
  exit 1
fi
awk -v s="$s" -v b="$b" -v n="$rounds" 'BEGIN {
  printf "window cold start to first paint: %.2f × bare page (start page %d ms, bare page %d ms, median of %d)\n", s / b, s, b, n }'
