# Shared helpers for the project's targets.

# veltrix_library(<name> SOURCES ... DEPS ...): a static library for one layer,
# named veltrix_<name>. Its precompiled headers follow the Qt modules it links,
# so a layer without widgets never parses their headers.
function(veltrix_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(veltrix_${name} STATIC ${ARG_SOURCES})
  target_include_directories(veltrix_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(veltrix_${name} PUBLIC ${ARG_DEPS})
  set(pch pch.h)
  if(Qt6::Widgets IN_LIST ARG_DEPS)
    set(pch pch_widgets.h)
  elseif(Qt6::Network IN_LIST ARG_DEPS)
    set(pch pch_network.h)
  endif()
  target_precompile_headers(veltrix_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/core/${pch})
endfunction()

# veltrix_test(<name> SOURCES ... DEPS ...): one GoogleTest binary, run by ctest,
# with the shared test support and main (offscreen QApplication). Each of its tests runs
# in a process of its own, and the whole binary runs once more as one process
# (<name>.whole_process, label "whole_process"), its tests in order, so a fault
# that depends on what an earlier test left behind fails too.
function(veltrix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE veltrix_test_support ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/test_pch.h)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  add_test(NAME ${name}.whole_process COMMAND ${name})
  set_tests_properties(${name}.whole_process PROPERTIES TIMEOUT 900 LABELS whole_process)
endfunction()
