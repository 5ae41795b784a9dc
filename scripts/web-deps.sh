#!/usr/bin/env bash
# Builds the C libraries the page links, for WebAssembly, from Debian's own source packages of the
# versions the desktop program runs on (so the page draws and lays out text as the window does):
# SDL2 (its software renderer and its Web Audio output), FreeType, HarfBuzz and SDL2_ttf.
#
#   bash scripts/web-deps.sh [PREFIX]      (default build/web-deps)
#
# The sources come from Debian's archive (apt-get source, through a private source list that
# leaves the system's own alone); nothing else is downloaded. A finished prefix is kept and
# reused: delete it to build again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$(realpath -m "${1:-build/web-deps}")
jobs=${PC_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
stamp=$prefix/.built-v1
[ -f "$stamp" ] && exit 0

work=$prefix/src
mkdir -p "$work/lists/partial" "$prefix/lib" "$prefix/include"
cd "$work"

# The archive the system's own sources name, for the deb-src line.
archive=$(grep -rhoE 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
  grep -v security | head -n1 | tr -d ' ' || true)
archive=${archive:-http://deb.debian.org/debian}
echo "deb-src ${archive%/} bookworm main" >src.list
apt_opts=(-o "Dir::Etc::sourcelist=$work/src.list" -o Dir::Etc::sourceparts=- -o "Dir::State::Lists=$work/lists")

packages=(libsdl2 freetype harfbuzz libsdl2-ttf)
if ! ls ./*.dsc >/dev/null 2>&1 || [ "$(ls ./*.dsc | wc -l)" -lt ${#packages[@]} ]; then
  apt-get "${apt_opts[@]}" -qq update
  apt-get "${apt_opts[@]}" -qq source --download-only "${packages[@]}"
fi
for dsc in ./*.dsc; do
  dir=$(basename "$dsc" .dsc)
  [ -d "x-$dir" ] || dpkg-source --no-check -x "$dsc" "x-$dir" >/dev/null
done
srcdir() { ls -d "$work"/x-"$1"_* | head -n1; }

ccflags="-O2"
# SDL2: the software renderer and the audio output only; its window, events and the rest stay out.
sdl=$(srcdir libsdl2)
emcmake cmake -S "$sdl" -B b-sdl2 -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$ccflags" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
  -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_THREADS=OFF >/dev/null &
ft=$(srcdir freetype)
emcmake cmake -S "$ft" -B b-freetype -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$ccflags" \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
  -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
  >/dev/null &
wait
ninja -C b-sdl2 -j "$jobs" install >/dev/null &
ninja -C b-freetype -j "$jobs" install >/dev/null &
wait

# HarfBuzz as its one-file build, over FreeType.
hb=$(srcdir harfbuzz)
mkdir -p b-harfbuzz "$prefix/include/harfbuzz"
em++ -std=c++11 $ccflags -fno-exceptions -fno-rtti -DHAVE_FREETYPE -DHB_NO_MT \
  -I"$prefix/include/freetype2" -c "$hb/src/harfbuzz.cc" -o b-harfbuzz/harfbuzz.o
emar rcs "$prefix/lib/libharfbuzz.a" b-harfbuzz/harfbuzz.o
cp "$hb"/src/hb.h "$hb"/src/hb-*.h "$prefix/include/harfbuzz/"
[ -f "$prefix/include/harfbuzz/hb-version.h" ] || cp "$hb"/src/hb-version.h.in "$prefix/include/harfbuzz/hb-version.h"

# SDL2_ttf with HarfBuzz, as Debian builds it.
ttf=$(srcdir libsdl2-ttf)
mkdir -p b-ttf
emcc $ccflags -DTTF_USE_HARFBUZZ=1 -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
  -I"$prefix/include/harfbuzz" -c "$ttf/SDL_ttf.c" -o b-ttf/SDL_ttf.o
emar rcs "$prefix/lib/libSDL2_ttf.a" b-ttf/SDL_ttf.o
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
touch "$stamp"
echo "web-deps: SDL2, FreeType, HarfBuzz and SDL2_ttf for WebAssembly are in $prefix"
