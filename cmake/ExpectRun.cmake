# A test command: runs the program given after `--` and passes only when it exits 0 and its
# output matches EXPECT (and, if given, not REJECT; PNG names a picture it must write).
#
#   cmake -DEXPECT=<regex> [-DREJECT=<regex>] [-DPNG=<file>] [-DNO_DISPLAY=ON]
#         -P ExpectRun.cmake -- <program> <args...>
# (CMake reads a `;` inside an argument as a list separator: keep them out of the arguments.)
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/RunChecks.cmake)

set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()

set(options EXPECT "${EXPECT}")
if(DEFINED REJECT)
  list(APPEND options REJECT "${REJECT}")
endif()
if(DEFINED PNG)
  list(APPEND options PNG "${PNG}")
endif()
if(NO_DISPLAY)
  list(APPEND options NO_DISPLAY)
endif()
pc_expect_run(COMMAND ${command} ${options})
