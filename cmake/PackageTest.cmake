# Packs a built tree as its Debian package, checks the package as a distribution would (lintian:
# no error and no warning), then unpacks it into a scratch root beside the fonts its dependency
# fonts-dejavu-core provides and plays the unpacked program from /usr/games: a headless
# autoplayed treatment and, with the front end, a picture drawn with the font found through the
# package's links.
#
#   cmake -DBUILD_DIR=<build> -DWORK_DIR=<scratch> -DCPACK=<cpack> -DFRONTEND=ON|OFF
#         -P PackageTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RunChecks.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CPACK} -G DEB -B ${WORK_DIR} WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
# The staged copy is only CPack's scratch.
file(REMOVE_RECURSE ${WORK_DIR}/_CPack_Packages)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "cpack -G DEB failed (${rc}):\n${out}")
endif()
file(GLOB deb ${WORK_DIR}/pocket-clinic_*.deb)
list(LENGTH deb count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one: ${deb}\n${out}")
endif()

find_program(lintian lintian)
if(NOT lintian)
  message(FATAL_ERROR "lintian is missing: scripts/install-deps.sh installs it")
endif()
# lintian leaves scratch files in its temporary folder: it gets one of its own here.
file(MAKE_DIRECTORY ${WORK_DIR}/lintian-tmp)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK_DIR}/lintian-tmp
                        ${lintian} --fail-on error,warning --no-tag-display-limit ${deb}
  RESULT_VARIABLE rc OUTPUT_VARIABLE found ERROR_VARIABLE found)
message("$ lintian ${deb}\n${found}")
# lintian says it would rather not run as root: that line is no finding.
string(REGEX REPLACE "running with root privileges is not recommended!\n?" "" found "${found}")
if(NOT rc STREQUAL "0" OR found MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian finds errors or warnings in the package (exit ${rc})")
endif()

set(root ${WORK_DIR}/root)
execute_process(COMMAND dpkg-deb -x ${deb} ${root} RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "dpkg-deb -x failed: ${rc}")
endif()
# What the dependency puts in place on an installed system.
file(MAKE_DIRECTORY ${root}/usr/share/fonts/truetype)
file(CREATE_LINK /usr/share/fonts/truetype/dejavu ${root}/usr/share/fonts/truetype/dejavu SYMBOLIC)
set(program ${root}/usr/games/pocket-clinic)
pc_expect_run(COMMAND ${program} --headless --autoplay --patient 4 --data-dir ${WORK_DIR}/data
  EXPECT "autoplay: played 1 treatment, then quit" REJECT "settings file")
if(FRONTEND)
  pc_expect_run(COMMAND ${program} --data-dir ${WORK_DIR}/data --screenshot ${WORK_DIR}/shot.png
    --at 2
    EXPECT "written" REJECT "assets not found|no font|font '[^']*' cannot be read|front end"
    PNG ${WORK_DIR}/shot.png NO_DISPLAY)
endif()
