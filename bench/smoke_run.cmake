# One benchmark program in its smoke mode, as ctest runs it (veltrix_bench_smoke
# in bench/CMakeLists.txt):
#
#   cmake -DOUTPUT=<file> -P smoke_run.cmake -- [EXPECT <regex>...] RUN <program> [<argument>...]
#
# It fails when the program crashes or ends with an error status, when a
# benchmark stopped with SkipWithError, or when no line of the output
# matches one of the EXPECT patterns (the aims' printouts). The figures
# themselves are never judged. The output is shown, and kept in OUTPUT.

set(expectations)
set(command)
set(part)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  set(argument "${CMAKE_ARGV${i}}")
  if(part STREQUAL "RUN")
    list(APPEND command "${argument}")
  elseif(argument STREQUAL "EXPECT" OR argument STREQUAL "RUN")
    set(part ${argument})
  elseif(part STREQUAL "EXPECT")
    # Kept by number: a pattern may hold what a list would split.
    list(LENGTH expectations at)
    set(expectation_${at} "${argument}")
    list(APPEND expectations ${at})
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "usage: cmake -DOUTPUT=<file> -P smoke_run.cmake -- [EXPECT <regex>...] RUN <program>...")
endif()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output
                ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
file(WRITE "${OUTPUT}" "${output}")

set(problems "")
if(NOT status EQUAL 0)
  string(APPEND problems "\n  the program ended with: ${status}")
endif()
# Google Benchmark's line for a benchmark stopped by SkipWithError.
file(STRINGS "${OUTPUT}" errors REGEX "ERROR OCCURRED" ENCODING UTF-8)
if(NOT errors STREQUAL "")
  string(APPEND problems "\n  a benchmark stopped with an error")
endif()
foreach(at IN LISTS expectations)
  file(STRINGS "${OUTPUT}" found REGEX "${expectation_${at}}" ENCODING UTF-8)
  if(found STREQUAL "")
    string(APPEND problems "\n  no line of the output matches: ${expectation_${at}}")
  endif()
endforeach()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "The smoke run of the benchmark failed (its output is in ${OUTPUT}):${problems}")
endif()
