#!/usr/bin/env bash
# Builds the game for the browser and serves it on localhost: the libraries from Debian's sources
# (once, into a cache folder; see scripts/web-deps.sh), the native build's assets, then the page.
#
#   scripts/web.sh [--no-serve] [--port N]      # FIZZ_WEB_CACHE: the libraries' cache folder
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --no-serve) serve=0 ;;
    --port)
      port=${2:?--port needs a number}
      shift
      ;;
    *)
      echo "usage: scripts/web.sh [--no-serve] [--port N]" >&2
      exit 2
      ;;
  esac
  shift
done

jobs=${FIZZ_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
stamp() { date +%s; }
t0=$(stamp)

scripts/deps.sh --web

# The assets are drawn by native tools; the browser tests compare with the native game and talk to
# the native social service.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZ_WERROR=ON > /dev/null
cmake --build build -j "$jobs" --target fizz_assets fizzlemoor fizzlemoor-social
t1=$(stamp)

prefix=$(scripts/web-deps.sh | tail -n 1)
[ -f "$prefix/lib/libSDL2.a" ] || {
  echo "web.sh: the dependency build gave no libraries in $prefix" >&2
  exit 1
}
t2=$(stamp)

emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DFIZZ_WEB_DEPS="$prefix" \
  -DFIZZ_WEB_ASSETS="$PWD/build/assets" > /dev/null
cmake --build build-web -j "$jobs"
t3=$(stamp)

echo "web.sh: native assets $((t1 - t0)) s, libraries $((t2 - t1)) s, browser build $((t3 - t2)) s"
for f in build-web/fizzlemoor.wasm build-web/fizzlemoor.data build-web/fizzlemoor.js; do
  printf 'web.sh: %-28s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$f")" "$(gzip -c "$f" | wc -c)"
done

if [ $serve -eq 1 ]; then
  exec node scripts/web-serve.mjs build-web "$port"
fi
