# Build helpers shared by every folder.
#
#   orvo_platform_library(<target> OUTPUT <file-name> SOURCES ... [DEPS ...])
#     A substitute package of the platform: one shared library in install/packages.
#   orvo_package(<target> OUTPUT <file-name> PACKAGE <name> INITIALIZER <c++ function>
#                SOURCES ... [DEPS ...] [OPTIONAL_DEPS ...])
#     A deliverable: <target>_obj (object library, linked by behaviour tests) and the shared library
#     <target> in install/packages built from it. OPTIONAL_DEPS are linked when those targets exist.
#   orvo_test(<target> SOURCES ... [DEPS ...] [LABELS ...])
#     A GoogleTest executable registered with CTest. The label "tsan" marks tests that the ThreadSanitizer
#     run (preset "tsan") executes.

set(ORVO_PACKAGE_DIR ${CMAKE_BINARY_DIR}/install/packages)

function(orvo_platform_library target)
  cmake_parse_arguments(A "" "OUTPUT" "SOURCES;DEPS" ${ARGN})
  add_library(${target} SHARED ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${A_OUTPUT} PREFIX "" 
    LIBRARY_OUTPUT_DIRECTORY ${ORVO_PACKAGE_DIR}
    BUILD_RPATH "$ORIGIN")
endfunction()

function(orvo_package target)
  cmake_parse_arguments(A "" "OUTPUT;PACKAGE;INITIALIZER" "SOURCES;DEPS;OPTIONAL_DEPS" ${ARGN})
  foreach(dep IN LISTS A_OPTIONAL_DEPS)
    if(TARGET ${dep})
      list(APPEND A_DEPS ${dep})
    endif()
  endforeach()
  add_library(${target}_obj OBJECT ${A_SOURCES})
  target_include_directories(${target}_obj PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target}_obj PUBLIC ${A_DEPS})
  add_library(${target} SHARED $<TARGET_OBJECTS:${target}_obj>)
  target_link_libraries(${target} PRIVATE ${A_DEPS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${A_OUTPUT} PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${ORVO_PACKAGE_DIR}
    BUILD_RPATH "$ORIGIN")
endfunction()

function(orvo_test target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest GTest::gtest_main)
  include(GoogleTest)
  if(A_LABELS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

