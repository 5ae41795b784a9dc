# Registers a GoogleTest program with CTest one test suite at a time: each entry runs the program
# once with `--gtest_filter=Suite.*`, so a suite's cases share one start of the sanitizer runtime
# instead of paying for it case by case, and `ctest -j` spreads the suites over the cores.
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
# After each build the program lists its cases (`--gtest_list_tests`, this file run as a script
# with PC_TEST_GROUPS_LIST); CTest reads that list each time it starts (this file included with
# PC_TEST_GROUPS_REGISTER), so a change of these settings needs no rebuild.

if(PC_TEST_GROUPS_LIST)
  cmake_minimum_required(VERSION 3.25)
  execute_process(COMMAND ${PROGRAM} --gtest_list_tests
                  WORKING_DIRECTORY ${WORKING_DIRECTORY}
                  TIMEOUT ${TIMEOUT}
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUT})
    message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${result}):\n${listing}${errors}")
  endif()
  file(WRITE ${OUT} "${listing}")
  return()
endif()

# Each entry is named after its program's folder and its suite ("stage3/Stage"): several programs
# have a suite of the same name.
function(pc_register_test_groups)
  if(NOT EXISTS "${PC_GROUP_LISTING}")
    add_test([==[${PC_GROUP_TARGET}_NOT_BUILT]==] [==[${PC_GROUP_TARGET}_NOT_BUILT]==])
    return()
  endif()
  file(READ "${PC_GROUP_LISTING}" listing)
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
      set(case ${CMAKE_MATCH_1})
      # Disabled cases never run; a suite of only those is left out.
      if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "^DISABLED_|/DISABLED_")
        if(NOT suite IN_LIST suites)
          list(APPEND suites ${suite})
        endif()
        list(APPEND "cases_${suite}" ${case})
      endif()
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    if(suite IN_LIST PC_GROUP_PER_CASE)
      set(entries "")
      foreach(case IN LISTS "cases_${suite}")
        list(APPEND entries "${suite}.${case}")
      endforeach()
    else()
      set(entries "${suite}")
    endif()
    foreach(entry IN LISTS entries)
      if(entry STREQUAL suite)
        set(filter "${suite}.*")
      else()
        set(filter "${entry}")
      endif()
      set(name "${PC_GROUP_AREA}/${entry}")
      add_test("${name}" "${PC_GROUP_PROGRAM}" "--gtest_filter=${filter}")
      set_tests_properties("${name}" PROPERTIES
        WORKING_DIRECTORY "${PC_GROUP_WORKING_DIRECTORY}"
        ENVIRONMENT "${PC_GROUP_ENVIRONMENT}"
        # Every case skipped and none failed: the run ends with the list of skipped cases.
        SKIP_REGULAR_EXPRESSION
          "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*$"
        LABELS "${PC_GROUP_TARGET}")
      if(DEFINED "PC_GROUP_COST_${suite}")
        set_tests_properties("${name}" PROPERTIES COST "${PC_GROUP_COST_${suite}}")
      endif()
    endforeach()
  endforeach()
endfunction()

if(PC_TEST_GROUPS_REGISTER)
  pc_register_test_groups()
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
  string(REGEX REPLACE "_tests$" "" area ${target})
  set(listing ${CMAKE_CURRENT_BINARY_DIR}/${target}_cases.txt)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DPC_TEST_GROUPS_LIST=ON -DPROGRAM=$<TARGET_FILE:${target}>
            -DWORKING_DIRECTORY=${arg_WORKING_DIRECTORY} -DTIMEOUT=${arg_DISCOVERY_TIMEOUT}
            -DOUT=${listing} -P ${PC_TEST_GROUPS_SCRIPT}
    BYPRODUCTS ${listing}
    VERBATIM)
  string(REPLACE "\\;" ";" environment "${arg_ENVIRONMENT}")
  set(content "cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(PC_TEST_GROUPS_REGISTER ON)
set(PC_GROUP_TARGET [==[${target}]==])
set(PC_GROUP_AREA [==[${area}]==])
set(PC_GROUP_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(PC_GROUP_LISTING [==[${listing}]==])
set(PC_GROUP_WORKING_DIRECTORY [==[${arg_WORKING_DIRECTORY}]==])
set(PC_GROUP_ENVIRONMENT [==[${environment}]==])
set(PC_GROUP_PER_CASE [==[${arg_PER_CASE}]==])
")
  while(arg_COSTS)
    list(POP_FRONT arg_COSTS suite cost)
    string(APPEND content "set([==[PC_GROUP_COST_${suite}]==] ${cost})\n")
  endwhile()
  string(APPEND content "include([==[${PC_TEST_GROUPS_SCRIPT}]==])\ncmake_policy(POP)\n")
  file(GENERATE OUTPUT ${include} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
