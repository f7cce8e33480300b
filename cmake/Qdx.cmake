# Shared build settings and helpers for every folder.

set(QDX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wimplicit-fallthrough)
if(QDX_WERROR)
  list(APPEND QDX_WARNINGS -Werror)
endif()

if(QDX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every .cpp of the calling folder, or of the given sub-folders of it.
function(qdx_sources out)
  set(globs)
  if(ARGN)
    foreach(sub IN LISTS ARGN)
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
    endforeach()
  else()
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${globs})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# qdx_library(<target> [SHARED] [FOLDERS <sub-folders...>] DEPS <libs...>)
# One library from every .cpp of the calling folder (or of its FOLDERS);
# static unless SHARED (the host runtime and the OS stand-ins, which the
# command-line host and every loaded plug-in module must share).
function(qdx_library name)
  cmake_parse_arguments(A "SHARED" "" "DEPS;FOLDERS" ${ARGN})
  qdx_sources(srcs ${A_FOLDERS})
  if(A_SHARED)
    add_library(${name} SHARED ${srcs})
  else()
    add_library(${name} STATIC ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QDX_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# qdx_test(<target> [FOLDERS <sub-folders...>] DEPS <libs...>)
# One GoogleTest executable from every .cpp of the calling tests folder (or of its FOLDERS).
function(qdx_test name)
  cmake_parse_arguments(A "" "" "DEPS;FOLDERS" ${ARGN})
  qdx_sources(srcs ${A_FOLDERS})
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${QDX_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    QDX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QDX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures")
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QDX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# The folder the build puts the plug-in modules and their resource files in;
# qdxhost loads from it unless told otherwise.
set(QDX_PLUGINS_DIR ${PROJECT_BINARY_DIR}/plugins)

# qdx_plugin_module(<target> DIR <folder> RESOURCES <file> SOURCES <.cpp...> DEPS <libs...>)
# A plug-in: a shared module "<target>.pln" that exports GetPlugIn, with its
# resource file copied beside it as "<target>.pln.rsrc".
function(qdx_plugin_module name)
  cmake_parse_arguments(A "" "DIR;RESOURCES" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".pln" LIBRARY_OUTPUT_DIRECTORY ${A_DIR})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${QDX_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(A_RESOURCES)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${A_RESOURCES} ${A_DIR}/${name}.pln.rsrc)
  endif()
endfunction()

if(QDX_FUZZ)
  # Library code gets coverage instrumentation; only fuzz targets link the fuzzer main.
  # Undefined behaviour aborts, so libFuzzer saves the input as a finding.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
