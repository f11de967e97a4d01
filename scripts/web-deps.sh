#!/usr/bin/env bash
# Fetches the Debian sources of the libraries the browser build links (SDL2 and its image, font and
# sound libraries, zlib, libpng, freetype, sqlite3, tinyxml2) and builds them with emscripten into a
# cache folder keyed by their versions. A second run with the same versions does nothing.
# Prints the install prefix as its last line.
#
#   scripts/web-deps.sh            # FIZZ_WEB_CACHE overrides the cache folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

cache=${FIZZ_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/fizzlemoor-web}
jobs=${FIZZ_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten ships a ready cache of its system libraries; a private EM_CACHE would rebuild them.
unset EM_CACHE

say() { echo "web-deps: $*" >&2; }
die() {
  say "error: $*"
  exit 1
}

# Source packages, "release" for those taken from the release suite itself (else the newest). zlib and
# libpng come from the release itself: the security suite's sources are not always published.
packages=(
  "zlib release"
  "libpng1.6 release"
  "freetype "
  "libsdl2 "
  "libsdl2-image "
  "libsdl2-ttf "
  "libsdl2-mixer "
  "sqlite3 "
  "tinyxml2 "
)

command -v emcc > /dev/null || die "emcc not found: install the Debian package emscripten (scripts/web.sh does)"
command -v dpkg-source > /dev/null || die "dpkg-source not found: install the Debian package dpkg-dev"

# ---- a private apt state with deb-src entries for the machine's own Debian sources
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[ -n "$codename" ] || die "cannot tell the Debian release from /etc/os-release"

# Turns every enabled Debian "deb" entry (deb822 or one-line form) of this release into "deb-src".
derive_sources() {
  local out=$apt_dir/sources.list.d/debian-src.sources
  python3 - "$codename" "$out" /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list << 'EOF'
import os, re, sys
codename, out, files = sys.argv[1], sys.argv[2], sys.argv[3:]
ours = lambda suite: suite == codename or suite.startswith(codename + "-")
stanzas = []
for path in files:
    if not os.path.isfile(path):
        continue
    text = open(path, encoding="utf-8", errors="replace").read()
    if path.endswith(".sources"):
        for block in re.split(r"\n\s*\n", text):
            fields, key = {}, None
            for line in block.splitlines():
                if line.startswith("#") or not line.strip():
                    continue
                if line[0].isspace() and key:
                    fields[key] += "\n" + line
                    continue
                key, _, value = line.partition(":")
                key = key.strip()
                fields[key] = value.strip()
            if fields.get("Enabled", "yes").lower() == "no" or "deb" not in fields.get("Types", "").split():
                continue
            suites = [s for s in fields.get("Suites", "").split() if ours(s)]
            if not suites or not fields.get("URIs"):
                continue
            st = {"Types": "deb-src", "URIs": fields["URIs"], "Suites": " ".join(suites),
                  "Components": fields.get("Components", "main")}
            if "Signed-By" in fields:
                st["Signed-By"] = fields["Signed-By"]
            stanzas.append(st)
    else:
        for line in text.splitlines():
            line = line.split("#", 1)[0].strip()
            m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s+(.*)", line)
            if not m or not ours(m.group(3)):
                continue
            st = {"Types": "deb-src", "URIs": m.group(2), "Suites": m.group(3), "Components": m.group(4)}
            opts = m.group(1) or ""
            sb = re.search(r"signed-by=(\S+?)\]?(\s|$)", opts)
            if sb:
                st["Signed-By"] = sb.group(1)
            stanzas.append(st)
if not stanzas:
    sys.exit("no Debian package sources for %s found under /etc/apt" % codename)
with open(out, "w") as f:
    f.write("\n\n".join("\n".join("%s: %s" % kv for kv in st.items()) for st in stanzas) + "\n")
EOF
}

apt_opts=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::archives=$apt_dir/archives"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Acquire::Retries=5"
  -o "Acquire::http::Timeout=30"
  -o "Debug::NoLocking=1"
)

# Runs a command up to three times with a growing pause; the network may drop a request.
retry() {
  local n=1
  until "$@"; do
    if [ $n -ge 3 ]; then
      return 1
    fi
    say "attempt $n of '$*' failed; retrying in $((n * 5)) s"
    sleep $((n * 5))
    n=$((n + 1))
  done
}

# Prints, for each source package named, "name newest release": the newest version any suite
# offers and the version of the release suite itself (the fallback when the newest cannot be fetched).
source_versions() {
  local files=()
  for f in "$apt_dir"/lists/*_source_Sources*; do
    [ -e "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 1
  for f in "${files[@]}"; do
    local suite
    suite=$(basename "$f" | sed -E 's/.*_dists_(.*)_[^_]+_source_Sources.*/\1/')
    echo "Suite: $suite"
    /usr/lib/apt/apt-helper cat-file "$f" | grep -E '^(Package|Version):'
  done | python3 -c '
import subprocess, sys
from functools import cmp_to_key
codename, wanted = sys.argv[1], sys.argv[2:]
seen = {}
suite = pkg = None
for line in sys.stdin:
    key, _, value = line.partition(":")
    value = value.strip()
    if key == "Suite": suite = value
    elif key == "Package": pkg = value
    elif key == "Version" and pkg in wanted: seen.setdefault(pkg, []).append((suite, value))
def cmp(a, b):
    if a == b: return 0
    return -1 if subprocess.call(["dpkg", "--compare-versions", a, "lt", b]) == 0 else 1
for name in wanted:
    found = seen.get(name, [])
    every = sorted({v for _, v in found}, key=cmp_to_key(cmp))
    release = sorted({v for s, v in found if s == codename}, key=cmp_to_key(cmp))
    print(name, every[-1] if every else "-", release[-1] if release else "-")
' "$codename" "$@"
}

derive_sources
offline=0
if ! retry apt-get "${apt_opts[@]}" -qq update; then
  offline=1
  say "cannot read the package sources (network?); trying an existing cache"
fi

# Resolves each package's version; the key of the cache folder is made of them.
declare -A version
key_text="emcc $(emcc -dumpversion 2> /dev/null || true)
recipe $(sha256sum "$0" | cut -c1-16)"
declare -A fallback
if [ $offline -eq 0 ]; then
  names=()
  for entry in "${packages[@]}"; do
    read -r name _ <<< "$entry"
    names+=("$name")
  done
  resolved=$(source_versions "${names[@]}") || die "no source indexes were downloaded"
  for entry in "${packages[@]}"; do
    read -r name suite <<< "$entry"
    read -r _ newest release < <(grep "^$name " <<< "$resolved")
    if [ "$suite" = release ] && [ "$release" != "-" ]; then v=$release; else v=$newest; fi
    [ "$v" != "-" ] || die "no source package $name in the machine's Debian sources"
    version[$name]=$v
    fallback[$name]=$release
    key_text+=$'\n'"$name $v"
  done
  key=$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)
else
  key=$(ls -t "$cache" 2> /dev/null | grep -E '^deps-[0-9a-f]{16}$' | while read -r d; do
    [ -f "$cache/$d/complete" ] && echo "${d#deps-}" && break
  done || true)
  [ -n "$key" ] || die "offline and no complete dependency build in $cache"
fi

dest=$cache/deps-$key
prefix=$dest/prefix
if [ -f "$dest/complete" ]; then
  say "dependencies up to date in $dest"
  echo "$prefix"
  exit 0
fi

say "building the dependencies into $dest"
rm -rf "$dest"
mkdir -p "$dest/src" "$prefix/include" "$prefix/lib/pkgconfig"
printf '%s\n' "$key_text" > "$dest/versions.txt"
started=$(date +%s)

# Downloads one version of a source package into the current folder.
download() {
  retry apt-get "${apt_opts[@]}" -qq --download-only source "$1=$2" > /dev/null
}

# Downloads and unpacks one source package into $dest/src/<name>; when the chosen version cannot be
# fetched (an update's sources missing from the mirror), the release's own version is used.
fetch() {
  local name=$1 v=${version[$1]} alt=${fallback[$1]:--}
  local dir=$dest/src/$name
  say "fetching $name $v"
  (
    mkdir -p "$dest/src/dl-$name"
    cd "$dest/src/dl-$name"
    if ! download "$name" "$v"; then
      [ "$alt" != "-" ] && [ "$alt" != "$v" ] || die "cannot download the source of $name $v"
      say "$name $v is not on the mirror; using the release's $alt"
      rm -f ./*
      download "$name" "$alt" || die "cannot download the source of $name $alt"
      echo "$name fetched $alt" >> "$dest/versions.txt"
    fi
    local dsc
    dsc=$(ls ./*.dsc | head -1)
    dpkg-source --no-check -x "$dsc" "$dir" > /dev/null || die "cannot unpack $dsc"
  )
}

# Builds with emscripten's wrappers, quiet unless a step fails (then its log is shown).
run_logged() {
  local log=$1
  shift
  if ! "$@" >> "$log" 2>&1; then
    tail -n 60 "$log" >&2
    die "step failed: $* (log: $log)"
  fi
}

export CFLAGS="-O2"
export CXXFLAGS="-O2"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
conf_common=(--host=wasm32-unknown-emscripten --prefix="$prefix" --disable-shared --enable-static)

# Configures, builds and installs one library with its CMake files: cmake_lib NAME DIR OPTIONS...
cmake_lib() {
  local log=$dest/$1.log
  cd "$dest/src/$2"
  shift 2
  run_logged "$log" emcmake cmake -S . -B build "$@"
  run_logged "$log" cmake --build build -j "$jobs"
  run_logged "$log" cmake --install build
}

for entry in "${packages[@]}"; do
  read -r name _ <<< "$entry"
  fetch "$name" &
done
wait_all() {
  local failed=0
  for pid in $(jobs -p); do wait "$pid" || failed=1; done
  [ $failed -eq 0 ] || die "a source download failed"
}
wait_all

build_zlib() {
  local log=$dest/zlib.log
  cd "$dest/src/zlib"
  run_logged "$log" emconfigure ./configure --static --prefix="$prefix"
  run_logged "$log" emmake make -j "$jobs" libz.a
  run_logged "$log" emmake make install
}

build_libpng() {
  cmake_lib libpng libpng1.6 "${cmake_common[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_freetype() {
  # With the zlib built above: freetype's own copy would clash with it at link time.
  cmake_lib freetype freetype "${cmake_common[@]}" -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_sdl2() {
  local log=$dest/sdl2.log
  cd "$dest/src/libsdl2"
  run_logged "$log" emconfigure ./configure "${conf_common[@]}" --disable-assembly --disable-threads \
    --disable-cpuinfo
  run_logged "$log" emmake make -j "$jobs"
  run_logged "$log" emmake make install
}

# The SDL libraries' Debian sources carry no configure script: they build with their CMake files.
sdl_cmake=("${cmake_common[@]}" -DSDL2_DIR="$prefix/lib/cmake/SDL2")

build_sdl2_image() {
  cmake_lib sdl2_image libsdl2-image "${sdl_cmake[@]}" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
    -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}

build_sdl2_ttf() {
  cmake_lib sdl2_ttf libsdl2-ttf "${sdl_cmake[@]}" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DSDL2TTF_SAMPLES=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
}

build_sdl2_mixer() {
  # Wave, Ogg (stb_vorbis) and MP3 (dr_mp3) are decoded by the library's own sources.
  cmake_lib sdl2_mixer libsdl2-mixer "${sdl_cmake[@]}" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
}

build_sqlite3() {
  local log=$dest/sqlite3.log
  cd "$dest/src/sqlite3"
  # The source tree has no amalgamation: generate sqlite3.c with the native tools, then compile it
  # single-threaded and without the write-ahead log (it needs shared memory the browser lacks).
  mkdir -p native
  (cd native && run_logged "$log" ../configure --disable-tcl && run_logged "$log" make sqlite3.c)
  run_logged "$log" emcc -O2 -c native/sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_OMIT_WAL
  run_logged "$log" emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o
  cp native/sqlite3.h native/sqlite3ext.h "$prefix/include/" 2> /dev/null ||
    cp native/sqlite3.h "$prefix/include/"
  cat > "$prefix/lib/pkgconfig/sqlite3.pc" << EOF
prefix=$prefix
Name: SQLite
Description: SQL database engine
Version: ${version[sqlite3]%%-*}
Libs: -L\${prefix}/lib -lsqlite3
Cflags: -I\${prefix}/include
EOF
}

build_tinyxml2() {
  cmake_lib tinyxml2 tinyxml2 "${cmake_common[@]}" -Dtinyxml2_BUILD_TESTING=OFF -DBUILD_TESTING=OFF
}

# SDL2's configure is the long pole: it runs beside the small libraries; the SDL libraries follow.
( build_sdl2 ) &
sdl_pid=$!
( build_zlib && build_libpng && build_freetype ) &
small_pid=$!
( build_sqlite3 && build_tinyxml2 ) &
other_pid=$!
wait $small_pid || die "zlib, libpng or freetype failed"
wait $other_pid || die "sqlite3 or tinyxml2 failed"
wait $sdl_pid || die "SDL2 failed"
( build_sdl2_image ) &
p1=$!
( build_sdl2_ttf ) &
p2=$!
( build_sdl2_mixer ) &
p3=$!
wait $p1 || die "SDL2_image failed"
wait $p2 || die "SDL2_ttf failed"
wait $p3 || die "SDL2_mixer failed"

rm -rf "$dest/src" "$apt_dir/archives"/*.deb
touch "$dest/complete"
say "dependencies built in $(($(date +%s) - started)) s"
echo "$prefix"
