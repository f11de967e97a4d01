#!/usr/bin/env bash
# Installs the Debian packages the build, the asset generator and the tests need (only the missing ones).
# With --web also those of the browser build and its tests (scripts/web.sh, scripts/web-test.sh).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libtinyxml2-dev libsqlite3-dev libcurl4-openssl-dev libcairo2-dev nlohmann-json3-dev
  libgtest-dev googletest libbenchmark-dev libcpp-httplib-dev libsodium-dev libpng-dev
  sox libsox-fmt-mp3 lame espeak-ng python3
  fonts-lato fonts-dancingscript fonts-lobster fonts-open-sans fonts-dejavu-core
)
if [ "${1:-}" = "--web" ]; then
  # emscripten, dpkg-source for the library sources, tcl for sqlite's amalgamation, Chromium for the
  # browser tests, and npm for their driver unless the machine's node brings its own.
  packages+=(emscripten dpkg-dev tcl chromium)
  command -v npm > /dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
