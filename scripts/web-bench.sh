#!/usr/bin/env bash
# Runs the benchmarks (bench/) in headless Chromium, for comparison with the native build's
# ./build/fizz_bench on the same machine. Needs scripts/web.sh to have run; builds Google Benchmark
# from its Debian source once into the same cache folder.
#
#   scripts/web-bench.sh [BENCHMARK FILTER]      # e.g. BusiestFrame
set -euo pipefail
cd "$(dirname "$0")/.."
filter=${1:-BusiestFrame}
cache=${FIZZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzlemoor-web}
export NODE_PATH=/usr/share/nodejs
unset EM_CACHE
[ -f build-web/CMakeCache.txt ] && [ -d "$cache/apt/lists" ] || {
  echo "web-bench.sh: run scripts/web.sh first" >&2
  exit 1
}

# The same private apt state as the libraries (see scripts/web-deps.sh).
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$cache/apt/sources.list.d"
  -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt" -o "Dir::Cache::archives=$cache/apt/archives"
  -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Retries=5" -o "Debug::NoLocking=1")
version=$(apt-cache "${apt_opts[@]}" showsrc benchmark | awk '/^Version:/ {print $2}' | sort -V | tail -n 1)
[ -n "$version" ] || {
  echo "web-bench.sh: no benchmark source package in the machine's Debian sources" >&2
  exit 1
}
dest=$cache/benchmark-$version
if [ ! -f "$dest/complete" ]; then
  echo "web-bench.sh: building Google Benchmark $version into $dest"
  rm -rf "$dest"
  mkdir -p "$dest/dl"
  (cd "$dest/dl" && apt-get "${apt_opts[@]}" -qq --download-only source "benchmark=$version" > /dev/null &&
    dpkg-source --no-check -x ./*.dsc "$dest/src" > /dev/null)
  # The unpacked source has no git history to read the version from.
  emcmake cmake -S "$dest/src" -B "$dest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION="${version%%-*}" \
    -DCMAKE_INSTALL_PREFIX="$dest/prefix" > "$dest/build.log" 2>&1
  cmake --build "$dest/build" -j "$(nproc)" >> "$dest/build.log" 2>&1
  cmake --install "$dest/build" >> "$dest/build.log" 2>&1
  rm -rf "$dest/src" "$dest/dl"
  touch "$dest/complete"
fi

cmake -S . -B build-web -DFIZZ_WEB_BENCHMARK="$dest/prefix" > /dev/null
cmake --build build-web --target fizz_bench
node tests/web/bench.mjs --web build-web --modules build-web/node --filter "$filter"
