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
  veltrix_unity_build(veltrix_${name})
endfunction()

# veltrix_unity_build(<target>...): the targets' sources compile in batches,
# each batch one unit, so the headers and templates they share are parsed
# and instantiated once per batch instead of once per file. Names a file
# keeps to itself (anonymous namespace, static, `using` at file scope) must
# then differ within its target; the libraries, the test support and every
# test binary build this way.
function(veltrix_unity_build)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    set_property(GLOBAL APPEND PROPERTY VELTRIX_UNITY_TARGETS "${target}|target")
  endforeach()
endfunction()

# veltrix_unity_build_by_folder(<target>): as veltrix_unity_build, but each
# batch holds files of one folder, so a name a file keeps to itself need
# differ only from those of its own folder.
function(veltrix_unity_build_by_folder target)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(folder "${source}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "folder_${folder}" folder)
    if(NOT DEFINED ${folder})
      set(${folder} 0)
    endif()
    math(EXPR batch "${${folder}} / 8")
    math(EXPR ${folder} "${${folder}} + 1")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${folder}_${batch})
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  get_property(targets GLOBAL PROPERTY VELTRIX_UNITY_TARGETS)
  list(REMOVE_ITEM targets "${target}|target")
  set_property(GLOBAL PROPERTY VELTRIX_UNITY_TARGETS ${targets} "${target}|folder")
endfunction()

# veltrix_write_unity_sources(<file>): lists every source of each unity-built
# target, a line each: target|target or folder (how it batches)|its folder|the
# source. scripts/check-unity-names reads it. Called once every target is
# made, so the list holds their final sources.
function(veltrix_write_unity_sources file)
  get_property(targets GLOBAL PROPERTY VELTRIX_UNITY_TARGETS)
  set(content "")
  foreach(entry IN LISTS targets)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 mode)
    get_target_property(folder ${target} SOURCE_DIR)
    set(prefix "${target}|${mode}|${folder}|")
    string(APPEND content "${prefix}$<JOIN:$<TARGET_PROPERTY:${target},SOURCES>,\n${prefix}>\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${content}")
endfunction()

# Test code is compiled after every change and run a few times, so it builds
# without optimisation; the libraries it tests keep their build type. Qt Test
# defines each folder's paths for QFINDTESTDATA, which no test uses; dropping
# them lets every test target share one precompiled header.
set(VELTRIX_TEST_CODE_OPTIONS -O0 -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)

# veltrix_test_code(<target>...): the targets' own sources build as test code.
function(veltrix_test_code)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${VELTRIX_TEST_CODE_OPTIONS})
  endforeach()
endfunction()

# veltrix_test_library(<name> SOURCES ... DEPS ...): test code that several test
# binaries of one folder share, compiled once, with the shared test header.
function(veltrix_test_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC veltrix_test_support ${ARG_DEPS})
  veltrix_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM veltrix_test_support)
  veltrix_unity_build(${name})
endfunction()

# veltrix_test(<name> SOURCES ... DEPS ...): one GoogleTest binary, run by ctest,
# with the shared test support and main (offscreen QApplication). Each of its tests runs
# in a process of its own, and the whole binary runs once more as one process
# (<name>.whole_process, label "whole_process"), its tests in order, so a fault
# that depends on what an earlier test left behind fails too. The precompiled
# test header is built once, with the test support, for every binary.
function(veltrix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE veltrix_test_support ${ARG_DEPS})
  veltrix_test_code(${name})
  target_precompile_headers(${name} REUSE_FROM veltrix_test_support)
  veltrix_unity_build(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${VELTRIX_TEST_COSTS})
  add_test(NAME ${name}.whole_process COMMAND ${name})
  set_tests_properties(${name}.whole_process PROPERTIES TIMEOUT 900 LABELS whole_process)
  veltrix_expected_seconds(${name}.whole_process)
endfunction()

# veltrix_expected_seconds(<test>): gives a test added here its COST from
# VELTRIX_TEST_SECONDS (tests/CMakeLists.txt), so that a first `ctest -j`,
# which has no timings of its own yet, starts the longest tests first. The
# discovered tests get theirs from VELTRIX_TEST_COSTS when ctest runs.
function(veltrix_expected_seconds test)
  list(FIND VELTRIX_TEST_SECONDS ${test} at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET VELTRIX_TEST_SECONDS ${at} seconds)
    set_tests_properties(${test} PROPERTIES COST ${seconds})
  endif()
endfunction()
