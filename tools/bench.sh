#!/usr/bin/env bash
# make bench: every benchmark, each printing its figures as ratios to a baseline of the same run.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
status=0
echo "== native"
"$build/native_bench" || status=1
for script in bench/*.bench.mjs; do
  echo "== $script"
  AMBARLIS_BIN="$PWD/$build/ambarlis" node "$script" || status=1
done
for script in bench/*.bench.sh; do
  [ -e "$script" ] || continue
  echo "== $script"
  AMBARLIS_BIN="$PWD/$build/ambarlis" bash "$script" || status=1
done
exit $status
