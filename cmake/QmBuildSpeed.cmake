# What keeps the builds cheap as the code grows: the compiler cache, a fast linker.
#
# The compiler cache: ccache with the sloppiness that lets it cache the compilations that use
# a precompiled header. The header is made again in every new build folder, so its time
# stamps are always new; ccache still hashes its contents. Those headers are 70 to 100 MB
# each: hashing one again for every source cost more than a second of processor time per
# compilation, cache hit or not, so ccache keeps the hashes of files it has read in its inode
# cache (by device, inode, size and times) and reads each header once per build folder.
find_program(QM_CCACHE ccache)
if(QM_CCACHE)
  set(QM_CCACHE_LAUNCHER env
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    CCACHE_INODECACHE=true
    ${QM_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${QM_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QM_CCACHE_LAUNCHER})
endif()

# The linker: LLVM's lld when the compiler takes it. Some twenty-five test programs link the static
# libraries with their debug information, where lld spends a fraction of what GNU ld does.
option(QM_USE_LLD "Link with lld when it is installed" ON)
if(QM_USE_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QM_HAVE_LLD)
  if(QM_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Precompiled headers: parsing the standard library took the larger part of compiling a
# source. qm_precompile_all() (called at the end of the top CMakeLists.txt) gives every C++
# library and program of the tree that has no precompiled header of its own the one of
# qm_std_pch, made once per build, test programs included.
# QM_PCH=OFF compiles without them (to check that each source includes what it uses).
option(QM_PCH "Compile with precompiled headers" ON)

# qm_targets_below(<dir> <var>): every library and program that compiles sources, of the folder
# and of the folders below it.
function(qm_targets_below dir var)
  get_property(all DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(targets)
  foreach(target IN LISTS all)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND targets ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    qm_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

function(qm_precompile_targets dir)
  qm_targets_below(${dir} targets)
  foreach(target IN LISTS targets)
    # The test programs take a larger header: GoogleTest on top of the standard library.
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(pch qm_std_pch)
    if(TARGET qm_test_pch AND source_dir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)"
       AND NOT source_dir MATCHES "/tests/fuzz")
      set(pch qm_test_pch)
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
      target_precompile_headers(${target} REUSE_FROM ${pch})
    endif()
  endforeach()
endfunction()

function(qm_precompile_all)
  if(NOT QM_PCH)
    return()
  endif()
  # Written only when it changes, so that a new run of CMake does not rebuild everything.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qm_std_pch.cpp
    CONTENT "// The target that makes the precompiled header of the libraries and programs.\n")
  set(std_headers
    <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque>
    <functional> <limits> <list> <map> <memory> <set> <string> <string_view> <utility>
    <vector>)
  add_library(qm_std_pch OBJECT ${CMAKE_BINARY_DIR}/qm_std_pch.cpp)
  target_precompile_headers(qm_std_pch PRIVATE ${std_headers})
  # Clang writes the time it was made into a precompiled header, so a header made again in a
  # new build folder differs from every earlier one and no compilation that uses it hits the
  # cache (the clang build of the fuzz targets).
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(qm_std_pch PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  # GoogleTest's header costs every test source more than the standard library does.
  if(TARGET GTest::gtest AND EXISTS ${CMAKE_SOURCE_DIR}/tests)
    add_library(qm_test_pch OBJECT ${CMAKE_BINARY_DIR}/qm_std_pch.cpp)
    target_link_libraries(qm_test_pch PRIVATE GTest::gtest)
    target_precompile_headers(qm_test_pch PRIVATE ${std_headers} <gtest/gtest.h>)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(qm_test_pch PRIVATE -Xclang -fno-pch-timestamp)
    endif()
    # The debug information, optimisation and instrumentation of the test programs
    # (tests/CMakeLists.txt).
    target_compile_options(qm_test_pch PRIVATE -g1 -O0 ${QM_NOT_FUZZED_OPTIONS})
  endif()
  qm_precompile_targets(${CMAKE_SOURCE_DIR})
endfunction()
