# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of the Debian package, before they are
# packed: it lays them out as Debian's policy asks, where the plain install (`cmake --install`)
# keeps its own layout. packaging/debian/NOTES.md says why each step is there.
#
# - the program goes to /usr/games: it is a game, in the section games;
# - the bundled DejaVu fonts become links into /usr/share/fonts/truetype/dejavu, which the
#   dependency fonts-dejavu-core provides, and their licence file goes with them;
# - the changelog and the machine-readable copyright file go to /usr/share/doc/pocket-clinic;
# - the dependencies are worked out here with dpkg-shlibdeps (see below).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}/usr)
set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
set(fonts ${root}/share/pocket-clinic/fonts)

file(MAKE_DIRECTORY ${root}/games)
file(RENAME ${root}/bin/pocket-clinic ${root}/games/pocket-clinic)
file(REMOVE_RECURSE ${root}/bin)

foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS /usr/share/fonts/truetype/dejavu/${font})
    message(FATAL_ERROR "/usr/share/fonts/truetype/dejavu/${font} is missing: the package links "
      "to it from fonts-dejavu-core (scripts/install-deps.sh installs it)")
  endif()
  file(REMOVE ${fonts}/${font})
  file(CREATE_LINK ../../fonts/truetype/dejavu/${font} ${fonts}/${font} SYMBOLIC)
endforeach()
file(REMOVE ${fonts}/LICENSE-DejaVu.txt)

# The changelog's latest entry must be this version, or the package would say one thing in its
# control file and another in its changelog.
file(STRINGS ${CPACK_PC_DEBIAN_DIR}/changelog latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^${CPACK_PACKAGE_NAME} \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts with '${latest}', not an entry for "
    "version ${CPACK_PACKAGE_VERSION}: add one")
endif()
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_PC_DEBIAN_DIR}/copyright ${doc}/copyright)
execute_process(COMMAND gzip -9nc ${CPACK_PC_DEBIAN_DIR}/changelog
  OUTPUT_FILE ${doc}/changelog.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of the changelog failed: ${rc}")
endif()
file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
  WORLD_READ)

# The libraries the program and the front-end module link become the dependencies, as CPack's own
# shared-library scan would make them; that scan is off because, seeing a library under
# /usr/lib, it also adds maintainer scripts that run ldconfig, which a module opened by its full
# path (never through the library search path) has no use for.
file(GLOB_RECURSE elf_files LIST_DIRECTORIES false ${root}/games/* ${root}/lib/*)
file(MAKE_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}/debian)
file(WRITE ${CPACK_TEMPORARY_DIRECTORY}/debian/control
  "Source: ${CPACK_PACKAGE_NAME}\n\nPackage: ${CPACK_PACKAGE_NAME}\nArchitecture: any\n")
# The module's engine calls bind to the program's own symbols, which dpkg-shlibdeps cannot know:
# its warnings about them are expected and dropped.
execute_process(COMMAND dpkg-shlibdeps -O --warnings=0 ${elf_files}
  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}
  OUTPUT_VARIABLE shlibdeps ERROR_VARIABLE errors RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${CPACK_TEMPORARY_DIRECTORY}/debian)
if(NOT rc EQUAL 0 OR NOT shlibdeps MATCHES "shlibs:Depends=([^\n]+)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${rc}): ${errors}${shlibdeps}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
