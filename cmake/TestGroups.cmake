# Registers a GoogleTest program with CTest one test suite at a time: each entry runs the program
# once with `--gtest_filter=Suite.*`, so a suite's cases share one start of the sanitizer runtime
# instead of paying for it case by case, and `ctest -j` spreads the suites over the cores. The
# suites are listed after each build by running the program with `--gtest_list_tests`, as
# GoogleTest's own discovery does.
#
#   pc_add_test_groups(TARGET [WORKING_DIRECTORY dir] [ENVIRONMENT var=value...]
#                      [DISCOVERY_TIMEOUT seconds] [COSTS Suite n...] [PER_CASE Suite...])
#
# COSTS gives suites that take long a CTest cost, so that a parallel run starts them first.
# PER_CASE registers each case of the named suites on its own (`Suite.Case`): for cases that
# spend seconds each (running the program, waiting on a server), so that one suite does not hold
# a core while the others are done.
#
# A failing entry prints the program's output, which names every failing case
# (`[  FAILED  ] Suite.Case`). An entry whose cases were all skipped is reported as skipped.
#
# Run as a script (cmake -P) after a build, it writes the CTest file for one program.

if(CMAKE_SCRIPT_MODE_FILE)
  include(${SETTINGS})
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                  WORKING_DIRECTORY ${PC_GROUP_WORKING_DIRECTORY}
                  TIMEOUT ${PC_GROUP_DISCOVERY_TIMEOUT}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${result}):\n${listing}${errors}")
  endif()
  # Suites start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their
  # cases follow indented.
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      set(suite ${CMAKE_MATCH_1})
    elseif(suite AND line MATCHES "^  ([^ #]+)")
      # Disabled cases never run; a suite of only those is left out.
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_|/DISABLED_")
        if(NOT suite IN_LIST suites)
          list(APPEND suites ${suite})
        endif()
        list(APPEND "cases_${suite}" ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  if(NOT suites)
    message(FATAL_ERROR "${PROGRAM} lists no tests")
  endif()

  # The entries: a suite, or each case of a suite whose cases take long on their own.
  set(entries "")
  foreach(suite IN LISTS suites)
    if(suite IN_LIST PC_GROUP_PER_CASE)
      foreach(case IN LISTS "cases_${suite}")
        list(APPEND entries "${suite}.${case}")
      endforeach()
    else()
      list(APPEND entries "${suite}.*")
    endif()
  endforeach()
  set(script "")
  foreach(filter IN LISTS entries)
    string(REGEX REPLACE "\\.\\*$" "" name "${filter}")
    string(REGEX REPLACE "\\..*$" "" suite "${filter}")
    string(APPEND script
      "add_test([==[${name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES\n"
      "  WORKING_DIRECTORY [==[${PC_GROUP_WORKING_DIRECTORY}]==]\n"
      "  ENVIRONMENT [==[${PC_GROUP_ENVIRONMENT}]==]\n"
      # Every case skipped and none failed: the run ends with the list of skipped cases.
      "  SKIP_REGULAR_EXPRESSION [==[\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$]==]\n"
      "  LABELS [==[${PC_GROUP_TARGET}]==])\n")
    if(DEFINED "PC_GROUP_COST_${suite}")
      string(APPEND script
        "set_tests_properties([==[${name}]==] PROPERTIES COST ${PC_GROUP_COST_${suite}})\n")
    endif()
  endforeach()
  file(WRITE ${OUT} "${script}")
  return()
endif()

set(PC_TEST_GROUPS_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(pc_add_test_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "WORKING_DIRECTORY;DISCOVERY_TIMEOUT"
                        "ENVIRONMENT;COSTS;PER_CASE")
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_settings.cmake)
  set(tests ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups_include.cmake)
  set(content "set(PC_GROUP_TARGET [==[${target}]==])
set(PC_GROUP_WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==])
set(PC_GROUP_DISCOVERY_TIMEOUT ${arg_DISCOVERY_TIMEOUT})
set(PC_GROUP_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
set(PC_GROUP_PER_CASE [==[${arg_PER_CASE}]==])
")
  while(arg_COSTS)
    list(POP_FRONT arg_COSTS suite cost)
    string(APPEND content "set([==[PC_GROUP_COST_${suite}]==] ${cost})\n")
  endwhile()
  file(WRITE ${settings} "${content}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -DPROGRAM=$<TARGET_FILE:${target}>
            -DOUT=${tests} -P ${PC_TEST_GROUPS_SCRIPT}
    BYPRODUCTS ${tests}
    VERBATIM)
  file(WRITE ${include}
    "if(EXISTS [==[${tests}]==])\n  include([==[${tests}]==])\n"
    "else()\n  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
