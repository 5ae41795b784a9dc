# `cpack -G DEB` in a release build makes pocket-clinic_<version>_<arch>.deb from the install
# rules; the shared libraries it needs become the package's dependencies (dpkg-shlibdeps).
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
set(CPACK_PACKAGE_DESCRIPTION "The player is the doctor: picks one of seven patients, reads \
the complaint and treats them stage by stage by dragging medical tools onto them, with hints, \
sounds and pop-ups. Plays in an SDL2 window, or headless (--headless) for scripted play.")
include(CPack)
