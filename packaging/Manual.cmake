# The manual page, pocket-clinic(6), made at build time from the program's own --help by
# help2man, so the page can never fall behind the options. `cmake --install` and the Debian
# package carry it. Without help2man the build goes on without the page and says so.
find_program(PC_HELP2MAN help2man)
if(NOT PC_HELP2MAN)
  message(WARNING "help2man is missing (scripts/install-deps.sh installs it): no manual page")
  return()
endif()
set(pc_manual ${PROJECT_BINARY_DIR}/packaging/pocket-clinic.6)
# The program is run by its bare name, so the page's usage line names no build folder; the page's
# date is the changelog's, so the same sources make the same page.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog pc_signed REGEX "^ -- ")
list(GET pc_signed 0 pc_signed)
string(REGEX REPLACE ".*  " "" pc_signed "${pc_signed}")
execute_process(COMMAND date -d "${pc_signed}" +%s OUTPUT_VARIABLE pc_manual_epoch
  OUTPUT_STRIP_TRAILING_WHITESPACE)
add_custom_command(OUTPUT ${pc_manual}.gz
  COMMAND ${CMAKE_COMMAND} -E env PATH=$<TARGET_FILE_DIR:pocket-clinic>:/usr/bin:/bin
          SOURCE_DATE_EPOCH=${pc_manual_epoch} ASAN_OPTIONS=detect_leaks=0
          ${PC_HELP2MAN} --no-info --section=6 --name=${PROJECT_DESCRIPTION}
          --version-string=${PROJECT_VERSION} --no-discard-stderr --output=${pc_manual}
          pocket-clinic
  COMMAND gzip -9nf ${pc_manual}
  DEPENDS pocket-clinic ${CMAKE_CURRENT_LIST_DIR}/debian/changelog
  COMMENT "Writing the manual page from pocket-clinic --help"
  VERBATIM)
add_custom_target(pc_manual ALL DEPENDS ${pc_manual}.gz)
install(FILES ${pc_manual}.gz DESTINATION share/man/man6)
