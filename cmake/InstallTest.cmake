# Installs the build into a fresh prefix, moves the prefix elsewhere (so nothing can lean on a
# path known at build time), and plays the installed program: a headless autoplayed treatment,
# and, with the front end, a picture drawn with the installed font and none other.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DFRONTEND=ON|OFF -P InstallTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RunChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/staged
  RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
file(RENAME ${WORK_DIR}/staged ${WORK_DIR}/moved)
set(prefix ${WORK_DIR}/moved)
foreach(installed bin/pocket-clinic share/pocket-clinic/fonts/DejaVuSans.ttf
                  share/pocket-clinic/fonts/LICENSE-DejaVu.txt share/pocket-clinic/settings.json)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "the install lacks ${installed}")
  endif()
endforeach()

pc_expect_run(
  COMMAND ${prefix}/bin/pocket-clinic --headless --autoplay --patient 4 --data-dir ${WORK_DIR}/data
  EXPECT "autoplay: played 1 treatment, then quit" REJECT "settings file")
if(FRONTEND)
  set(shoot ${prefix}/bin/pocket-clinic --data-dir ${WORK_DIR}/data --screenshot ${WORK_DIR}/shot.png
            --at 2)
  pc_expect_run(COMMAND ${shoot} EXPECT "written"
    REJECT "assets not found|no font|font '[^']*' cannot be read" PNG ${WORK_DIR}/shot.png NO_DISPLAY)
  # The font it read was the moved prefix's own: without it, the program says so and names the
  # folder, rather than finding another copy (the source tree's, a build tree's).
  file(REMOVE ${prefix}/share/pocket-clinic/fonts/DejaVuSans.ttf)
  pc_expect_run(COMMAND ${shoot}
    EXPECT "assets not found: [^\n]*/moved/share/pocket-clinic holds no fonts/DejaVuSans.ttf"
    PNG ${WORK_DIR}/shot.png NO_DISPLAY)
endif()
