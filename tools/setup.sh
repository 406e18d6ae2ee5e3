#!/usr/bin/env bash
# Installs whatever this machine still lacks to build (and, with "test", to test) the program.
# Safe to run again: it only calls apt-get / npm when something is missing or out of date.
set -euo pipefail
cd "$(dirname "$0")/.."

build_pkgs=(g++ cmake make pkg-config libsqlite3-dev nlohmann-json3-dev libcpp-httplib-dev
            libbrotli-dev libwebkit2gtk-4.1-dev libgtest-dev googletest)
test_pkgs=(xvfb xauth x11-utils chromium imagemagick python3)

wanted=("${build_pkgs[@]}")
[ "${1:-}" = "test" ] && wanted+=("${test_pkgs[@]}")
command -v node >/dev/null 2>&1 || wanted+=(nodejs npm)

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: memasang paket Debian: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages: reinstall only when the lock file changed since the last install.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: npm ci"
  npm ci --no-audit --no-fund --loglevel=error
fi
node tools/copy-vendor.mjs
