# `cpack -G DEB` in a release build makes pocket-clinic_<version>_<arch>.deb from the install
# rules; the shared libraries it and the front-end module need become the package's dependencies
# (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME pocket-clinic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "Pocket Clinic developers <pocket-clinic@example.org>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY pocket-clinic)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program opens libcurl itself on its first URL (dlopen), where dpkg-shlibdeps cannot see it:
# it is named here, at the version whose functions the web client uses (7.85: protocol names).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.85.0)")
set(CPACK_PACKAGE_DESCRIPTION "The player is the doctor: picks one of seven patients, reads \
the complaint and treats them stage by stage by dragging medical tools onto them, with hints, \
sounds and pop-ups. Plays in an SDL2 window, or headless (--headless) for scripted play.")
include(CPack)
