# `cpack -G DEB` in a built tree makes pocket-clinic_<version>_<arch>.deb from the install rules,
# laid out for Debian by packaging/DebianLayout.cmake (the program in /usr/games, the font from
# fonts-dejavu-core, the changelog and copyright file, the dependencies from dpkg-shlibdeps). The
# test Package.LintianFindsNothing packs the tree and checks the package with lintian;
# packaging/debian/NOTES.md says what lintian asks and how the package answers.
set(CPACK_PACKAGE_NAME pocket-clinic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Pocket Clinic developers <pocket-clinic@example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pocket-clinic)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared-library dependencies come from packaging/DebianLayout.cmake.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
# The program opens libcurl itself on its first URL (dlopen), where dpkg-shlibdeps cannot see it:
# it is named here, at the version whose functions the web client uses (7.85: protocol names).
# The font is the one of Debian's package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0), fonts-dejavu-core")
# The control file's extended description: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "The player is the doctor: picks one of seven patients, reads the
complaint and treats them stage by stage by dragging medical tools onto them,
with hints, sounds and pop-ups. Plays in an SDL2 window, or headless
(--headless) for scripted play.")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/DebianLayout.cmake)
set(CPACK_PC_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
include(CPack)
