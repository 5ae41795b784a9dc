# The page's build (PC_BROWSER, configured with emcmake): the game's layers compiled to
# WebAssembly with emscripten, over SDL2, FreeType, HarfBuzz, SDL2_ttf, spdlog and fmt built for
# it from Debian's sources (scripts/web-deps.sh, in PC_WEB_DEPS), and the headers of the
# header-only libraries copied from Debian's include folder to a folder of their own: never
# -I/usr/include, which would bring glibc's headers in.
set(PC_WEB_DEPS "${PROJECT_BINARY_DIR}/../web-deps" CACHE PATH
  "Where scripts/web-deps.sh put the libraries built for WebAssembly")
get_filename_component(PC_WEB_DEPS "${PC_WEB_DEPS}" ABSOLUTE)
foreach(lib SDL2 spdlog)
  if(NOT EXISTS "${PC_WEB_DEPS}/lib/lib${lib}.a")
    message(FATAL_ERROR "no ${lib} for WebAssembly in ${PC_WEB_DEPS}: run scripts/web-deps.sh first")
  endif()
endforeach()

set(pc_headers "${PROJECT_BINARY_DIR}/header-only")
foreach(dir nlohmann spdlog fmt stb)
  if(NOT EXISTS "${pc_headers}/${dir}")
    file(COPY "/usr/include/${dir}" DESTINATION "${pc_headers}")
  endif()
endforeach()

set(PC_STB_INCLUDE_DIR "${pc_headers}" CACHE PATH "stb's headers, copied for the page" FORCE)

# What libc++ 14 lacks of C++20 (web/compat: <coroutine>, floating-point to_chars, a few ranges
# algorithms), then the copied headers.
target_include_directories(pc_options SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/web/compat
  ${pc_headers})
target_compile_options(pc_options INTERFACE -fexceptions)
# spdlog and fmt are linked compiled (scripts/web-deps.sh builds them from Debian's sources of the
# same versions as these headers): as header-only libraries every file would compile them again.
target_compile_definitions(pc_options INTERFACE SPDLOG_COMPILED_LIB SPDLOG_NO_THREAD_ID)
target_link_options(pc_options INTERFACE -fexceptions)

# The packages' targets as the layers name them. SQLite and libcurl have no place in a page: the
# files that use them are left out (PC_NATIVE_ONLY) and the browser layer stands in for them.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_LINK_LIBRARIES
  "${PC_WEB_DEPS}/lib/libspdlog.a;${PC_WEB_DEPS}/lib/libfmt.a")
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(SQLite::SQLite3 INTERFACE IMPORTED)
add_library(CURL::libcurl INTERFACE IMPORTED)
add_library(pc_web_sdl2 INTERFACE)
target_include_directories(pc_web_sdl2 SYSTEM INTERFACE ${PC_WEB_DEPS}/include/SDL2)
target_link_libraries(pc_web_sdl2 INTERFACE ${PC_WEB_DEPS}/lib/libSDL2_ttf.a
  ${PC_WEB_DEPS}/lib/libharfbuzz.a ${PC_WEB_DEPS}/lib/libfreetype.a ${PC_WEB_DEPS}/lib/libSDL2.a)

# Files of the layers that only the desktop program has: the SQLite store, libcurl's client, the
# collector's SQLite queue, the process spawner for links, the monkey's process watch, the window's loop and its input.
set(PC_NATIVE_ONLY
  "src/platform/store/SqliteStore\\.cpp$|src/platform/analytics/SqliteEventQueue\\.cpp$|src/platform/net/SpawnLinkOpener\\.cpp$|src/autoplay/Monkey\\.cpp$|src/frontend/(Frontend|InputMapper|FramePacer)\\.cpp$"
  CACHE INTERNAL "Sources the page's build leaves out")

# emscripten's compiler takes some 10 s to read spdlog, fmt and nlohmann-json: every layer reuses
# one precompiled header of them, which also brings in the compatibility header first.
file(WRITE ${PROJECT_BINARY_DIR}/pch.cpp "// The precompiled header's own translation unit.\n")
add_library(pc_browser_pch STATIC ${PROJECT_BINARY_DIR}/pch.cpp)
target_link_libraries(pc_browser_pch PRIVATE pc_options)
target_precompile_headers(pc_browser_pch PRIVATE ${PROJECT_SOURCE_DIR}/web/compat/pc_compat.h
  <spdlog/spdlog.h> <nlohmann/json.hpp> <algorithm> <functional> <map> <memory> <string>
  <vector>)
