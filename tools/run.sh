#!/usr/bin/env bash
# make run: the desktop window when a display is there, serve mode otherwise.
set -euo pipefail
bin=$1
shift
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Menjalankan jendela desktop Ambarlis Redido Zori Air (layar: ${DISPLAY:-$WAYLAND_DISPLAY})."
  exec "$bin" "$@"
fi
echo "Tidak ada layar grafis: menjalankan mode server. Buka alamat AMBARLIS_URL di bawah ini di peramban pada mesin ini."
exec "$bin" --serve "$@"
