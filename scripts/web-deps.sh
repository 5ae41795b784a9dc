#!/usr/bin/env bash
# Builds the C libraries the page links, for WebAssembly, from Debian's own source packages of the
# versions the desktop program runs on (so the page draws and lays out text as the window does):
# SDL2 (its software renderer and its Web Audio output), FreeType, HarfBuzz and SDL2_ttf; and the
# compiled parts of spdlog and fmt, which every file of the page would otherwise compile again.
#
#   bash scripts/web-deps.sh [PREFIX]
#
# scripts/web-build.sh names the prefix: a folder in the user's cache folder,
# ${XDG_CACHE_HOME:-~/.cache}/pocket-clinic/web-deps-<hash of this script and web/deps/>. Run
# alone without one, it builds into build/web-deps.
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
stamp=$prefix/.built-v3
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

packages=(libsdl2 freetype harfbuzz libsdl2-ttf spdlog fmtlib)
if ! ls ./*.dsc >/dev/null 2>&1 || [ "$(ls ./*.dsc | wc -l)" -lt ${#packages[@]} ]; then
  apt-get "${apt_opts[@]}" -qq update
  apt-get "${apt_opts[@]}" -qq source --download-only "${packages[@]}"
fi
for dsc in ./*.dsc; do
  dir=$(basename "$dsc" .dsc)
  [ -d "x-$dir" ] || dpkg-source --no-check -x "$dsc" "x-$dir" >/dev/null
done
srcdir() { ls -d "$work"/x-"$1"_* | head -n1; }

# Every library is compiled straight from its sources by one ninja file: no configure step. SDL's
# configure alone runs some two hundred compile-and-link checks, minutes under emscripten; its
# result for these options is kept in web/deps/ (SDL_config.h, and the sources it builds). The
# compiler is the clang emscripten itself runs, with the flags it hands it (`emcc --cflags`), so
# the objects are emcc's own without a Python start per file.
cflags=$(emcc --cflags)
echo 'int pc_probe;' >probe.c
probe=$(emcc -v -c probe.c -o probe.o 2>&1)
cc=$(printf '%s\n' "$probe" | sed -nE 's|^ *"([^"]*/clang[^"]*)".*|\1|p' | head -n1)
[ -x "$cc" ] || { echo "web-deps: cannot tell which clang emcc runs" >&2; exit 1; }
sdl=$(srcdir libsdl2)
ft=$(srcdir freetype)
hb=$(srcdir harfbuzz)
ttf=$(srcdir libsdl2-ttf)
spd=$(srcdir spdlog)
fmt=$(srcdir fmtlib)

# Public headers first: the libraries' own, the generated configuration, SDL2_ttf's.
mkdir -p "$prefix/include/SDL2" "$prefix/include/freetype2/freetype/config" "$prefix/include/harfbuzz"
for h in "$sdl"/include/*.h; do
  case $(basename "$h") in SDL_config*.h) ;; *) cp "$h" "$prefix/include/SDL2/" ;; esac
done
cp "$root/web/deps/SDL_config.h" "$prefix/include/SDL2/SDL_config.h"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
cp -R "$ft"/include/. "$prefix/include/freetype2/"
# FreeType's configure only says that unistd.h and fcntl.h are there.
sed -e 's/^#undef HAVE_UNISTD_H$/#define HAVE_UNISTD_H 1/' -e 's/^#undef HAVE_FCNTL_H$/#define HAVE_FCNTL_H 1/' \
  "$ft/builds/unix/ftconfig.h.in" >"$prefix/include/freetype2/freetype/config/ftconfig.h"
cp "$root/web/deps/ftmodule.h" "$prefix/include/freetype2/freetype/config/ftmodule.h"
cp "$hb"/src/hb.h "$hb"/src/hb-*.h "$prefix/include/harfbuzz/"
[ -f "$prefix/include/harfbuzz/hb-version.h" ] || cp "$hb"/src/hb-version.h.in "$prefix/include/harfbuzz/hb-version.h"

# The flags each library's own build uses (its release flags), then the ninja file. Every library
# is compiled for size, as bitcode the page's link optimises with the game's own code (-flto), so
# what the game never calls is left out; SDL without YUV pictures, a GL renderer, run-length
# encoding or the blitters of 1- and 8-bit and 16-bit pictures (a blit the game never makes would
# take SDL's general one, the same pixels, slower), HarfBuzz with its own Unicode tables (Arabic
# joins and Devanagari reorders by each character's joining type and category, which only they
# give: without them Arabic comes out as unjoined letters) and without what these fonts never
# need (its own CFF reader: FreeType reads the outlines; colour, variations, AAT, legacy tables),
# FreeType with only the TrueType and CFF modules (web/deps/ftmodule.h), their own hinting.
small="-Oz -flto"
sdlflags="-O2 -idirafter $sdl/src/video/khronos -fno-strict-aliasing -fvisibility=hidden \
-DSDL_BUILD_MAJOR_VERSION=2 -DSDL_BUILD_MINOR_VERSION=26 -DSDL_BUILD_MICRO_VERSION=5 -O3 -DNDEBUG \
-DSDL_STATIC_LIB -DUSING_GENERATED_CONFIG_H -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_0=0 \
-DSDL_HAVE_BLIT_1=0 -DSDL_HAVE_BLIT_N_RGB565=0 -I$prefix/include/SDL2 -I$sdl/include $small"
ftflags="-O2 -O3 -DNDEBUG -fvisibility=hidden -DFT2_BUILD_LIBRARY -I$prefix/include/freetype2 \
-I$prefix/include/freetype2/freetype/config $small"
hbflags="-std=c++11 -O2 -fno-exceptions -fno-rtti -DHAVE_FREETYPE -DHB_NO_MT -DHB_LEAN -DHB_MINI \
-I$prefix/include/freetype2 $small"
ttfflags="-O2 -DTTF_USE_HARFBUZZ=1 -I$prefix/include/SDL2 -I$prefix/include/freetype2 -I$prefix/include/harfbuzz $small"
# The logging libraries as the page's own files use them: C++20 with exceptions, no thread ids.
fmtflags="-std=c++20 -O2 -DNDEBUG -fexceptions -I$fmt/include $small"
spdflags="$fmtflags -DSPDLOG_COMPILED_LIB -DSPDLOG_NO_THREAD_ID -I$spd/include"
ftsources=$(sed -n '/^set(BASE_SRCS/,/^)/p' "$ft/CMakeLists.txt" | grep -o 'src/[^ ]*\.c')
{
  echo "cflags = $cflags"
  echo "rule cc"
  echo "  command = $cc \$cflags \$flags -c \$in -o \$out"
  echo "  description = \$out"
  echo "rule cxx"
  echo "  command = $cc \$cflags \$flags -c \$in -o \$out"
  echo "  description = \$out"
  # C++ with exceptions takes emcc's own driver, which sets up its exception handling.
  echo "rule emxx"
  echo "  command = em++ \$flags -c \$in -o \$out"
  echo "  description = \$out"
  echo "rule ar"
  echo "  command = rm -f \$out && emar rcs \$out \$in"
  echo "  description = \$out"
  # The one big file first, so it starts at once and the small ones fill the other cores.
  echo "build o/harfbuzz.o: cxx $hb/src/harfbuzz.cc"
  echo "  flags = $hbflags"
  echo "build $prefix/lib/libharfbuzz.a: ar o/harfbuzz.o"
  objs=()
  while read -r f; do
    [ -n "$f" ] || continue
    echo "build o/sdl/$f.o: cc $sdl/$f"
    echo "  flags = $sdlflags"
    objs+=("o/sdl/$f.o")
  done <"$root/web/deps/sdl2-sources.txt"
  echo "build $prefix/lib/libSDL2.a: ar ${objs[*]}"
  objs=()
  for f in $ftsources builds/unix/ftsystem.c src/base/ftdebug.c; do
    echo "build o/ft/$f.o: cc $ft/$f"
    echo "  flags = $ftflags"
    objs+=("o/ft/$f.o")
  done
  echo "build $prefix/lib/libfreetype.a: ar ${objs[*]}"
  echo "build o/fmt/format.o: emxx $fmt/src/format.cc"
  echo "  flags = $fmtflags"
  echo "build $prefix/lib/libfmt.a: ar o/fmt/format.o"
  objs=()
  for f in spdlog stdout_sinks color_sinks async; do
    echo "build o/spdlog/$f.o: emxx $spd/src/$f.cpp"
    echo "  flags = $spdflags"
    objs+=("o/spdlog/$f.o")
  done
  echo "build $prefix/lib/libspdlog.a: ar ${objs[*]}"
  echo "build o/SDL_ttf.o: cc $ttf/SDL_ttf.c"
  echo "  flags = $ttfflags"
  echo "build $prefix/lib/libSDL2_ttf.a: ar o/SDL_ttf.o"
} >build.ninja
ninja -j "$jobs" >build.log 2>&1 || { tail -n 40 build.log >&2; echo "web-deps: the build failed (all of it in $work/build.log)" >&2; exit 1; }
touch "$stamp"
echo "web-deps: SDL2, FreeType, HarfBuzz, SDL2_ttf, spdlog and fmt for WebAssembly are in $prefix"
