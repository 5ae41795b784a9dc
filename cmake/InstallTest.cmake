# Installs the build into a fresh prefix, moves the prefix elsewhere (so nothing can lean on a
# path known at build time), checks what puts it in the desktop's application menu, and plays the
# installed program: a headless autoplayed treatment, and, with the front end, a picture drawn
# with the installed font and none other.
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
# The front end that the window and the pictures open (the picture below shows it is found).
if(FRONTEND AND NOT EXISTS ${prefix}/lib/pocket-clinic/pocket-clinic-frontend.so)
  message(FATAL_ERROR "the install lacks the front end lib/pocket-clinic/pocket-clinic-frontend.so")
endif()

# The desktop's application menu: the entry, the icon it names in the hicolor theme at every
# size, and the AppStream metainfo, each as the desktop's own checkers read them.
set(app_id org.example.PocketClinic)
set(entry ${prefix}/share/applications/${app_id}.desktop)
set(metainfo ${prefix}/share/metainfo/${app_id}.metainfo.xml)
foreach(installed ${entry} ${metainfo} ${prefix}/share/icons/hicolor/scalable/apps/${app_id}.svg)
  if(NOT EXISTS ${installed})
    message(FATAL_ERROR "the install lacks ${installed}")
  endif()
endforeach()
file(STRINGS ${entry} entry_lines)
if(NOT "Exec=pocket-clinic" IN_LIST entry_lines OR NOT "Icon=${app_id}" IN_LIST entry_lines)
  message(FATAL_ERROR "the desktop entry does not start pocket-clinic with the icon ${app_id}")
endif()
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png ${prefix}/share/icons/hicolor/${size}x${size}/apps/${app_id}.png)
  if(NOT EXISTS ${png})
    message(FATAL_ERROR "the install lacks the ${size} pixel icon ${png}")
  endif()
  # The PNG signature, then the header chunk: its width and height, 4 bytes each.
  file(READ ${png} header LIMIT 24 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 hex_size)
  string(LENGTH "${hex_size}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  set(want "89504e470d0a1a0a0000000d49484452${zeros}${hex_size}${zeros}${hex_size}")
  string(TOLOWER "${want}" want)
  if(NOT header STREQUAL want)
    message(FATAL_ERROR "${png} is no ${size}x${size} PNG (header ${header})")
  endif()
endforeach()
foreach(tool desktop-file-validate appstreamcli)
  find_program(${tool}_path ${tool})
  if(NOT ${tool}_path)
    message(FATAL_ERROR "${tool} is missing: scripts/install-deps.sh installs it")
  endif()
endforeach()
pc_expect_run(COMMAND ${desktop-file-validate_path} ${entry} EXPECT "^")
pc_expect_run(COMMAND ${appstreamcli_path} validate --no-net ${metainfo}
  EXPECT "Validation was successful")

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
