# Holds the test programs' parameters to being readable: a failing case of a parameterised suite
# names its parameter as GoogleTest prints it ("where GetParam() = ..."), and a type it cannot
# print comes out as "48-byte object <2D-8F ...>". Reads the case listings that every test
# program writes after its build (<program>_cases.txt, cmake/TestGroups.cmake) and fails naming
# each suite whose parameter prints as bytes.
#
#   cmake -DLISTINGS=<folder of the listings> -P CheckTestListings.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED LISTINGS)
  message(FATAL_ERROR "CheckTestListings.cmake needs -DLISTINGS=...")
endif()
file(GLOB listings ${LISTINGS}/*_cases.txt)
if(NOT listings)
  message(FATAL_ERROR "no test listing (*_cases.txt) in ${LISTINGS}: build the tests first")
endif()
set(problems "")
set(checked 0)
foreach(listing IN LISTS listings)
  get_filename_component(program ${listing} NAME)
  string(REGEX REPLACE "_cases\\.txt$" "" program ${program})
  file(STRINGS ${listing} lines)
  set(suite "")
  set(reported "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.")
      set(suite ${CMAKE_MATCH_1})
    elseif(line MATCHES "^  ([^ ]+) +# GetParam\\(\\) = (.*)$")
      set(case ${CMAKE_MATCH_1})
      set(printed ${CMAKE_MATCH_2})
      math(EXPR checked "${checked} + 1")
      if(printed MATCHES "[0-9]+-byte object <" AND NOT suite IN_LIST reported)
        list(APPEND reported ${suite})
        string(APPEND problems "  ${program}: ${suite}.${case} prints its parameter as "
          "\"${printed}\": give the parameter's type a "
          "PrintTo(const T&, std::ostream*) beside it\n")
      endif()
    endif()
  endforeach()
endforeach()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "Parameters a failure would show as bytes:\n${problems}")
endif()
message(STATUS "${checked} parameterised cases print their parameters readably")
