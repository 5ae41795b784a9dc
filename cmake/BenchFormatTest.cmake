# Runs a benchmark briefly in the console format and in JSON: the console run prints its goal
# line after the table; the JSON run's stdout is one JSON document naming the benchmark, and its
# goal line goes to stderr.
#
#   cmake -DBENCH=<program> -DNAME=<benchmark name> -DGOAL=<regex> -P BenchFormatTest.cmake
cmake_minimum_required(VERSION 3.25)

set(brief --benchmark_filter=^${NAME}$ --benchmark_min_time=0.001)
execute_process(COMMAND ${BENCH} ${brief} RESULT_VARIABLE rc OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc STREQUAL "0" OR NOT out MATCHES "${NAME}" OR NOT out MATCHES "${GOAL}")
  message(FATAL_ERROR "the console run (exit ${rc}) shows no table and goal line:\n${out}${err}")
endif()

execute_process(COMMAND ${BENCH} ${brief} --benchmark_format=json RESULT_VARIABLE rc
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "the JSON run failed (exit ${rc}):\n${out}${err}")
endif()
string(JSON first ERROR_VARIABLE problem GET "${out}" benchmarks 0 name)
if(problem OR NOT first MATCHES "^${NAME}")
  message(FATAL_ERROR "stdout is no JSON document of the runs (${problem}):\n${out}")
endif()
if(NOT err MATCHES "${GOAL}")
  message(FATAL_ERROR "the JSON run's goal line is missing from stderr:\n${err}")
endif()
