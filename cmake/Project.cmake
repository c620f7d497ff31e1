# Shared build settings and helpers for every deliverable.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Environment every test runs with: sanitizer options, where artifacts go.
set(MORVANE_TEST_ENV
  "ARTIFACT_DIR=${ARTIFACT_DIR}"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "NO_AT_BRIDGE=1"
  "GTK_A11Y=none")

# morvane_test(<name> SOURCES ... [LIBS ...] [GUI] [LABELS ...] [TIMEOUT s])
# GUI tests get a toolkit-aware main (tests/support); the others plain gtest_main.
function(morvane_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE morvane_gui_test_main ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE PROGRAM_DIR_BUILD="${PROGRAM_DIR}" ARTIFACT_DIR_BUILD="${ARTIFACT_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MORVANE_TEST_ENV}" TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# morvane_test_support(<name> SOURCES ... [LIBS ...] [INCLUDES ...]): sources that many test
# programs share, compiled once (an object library) instead of once for every program.
# Tests read editors through inline members of classes hidden inside the plug-ins, so the
# support code does not check dynamic types against them.
function(morvane_test_support name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} OBJECT ${T_SOURCES})
  target_link_libraries(${name} PUBLIC morvane_gui_test_main ${T_LIBS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE PROGRAM_DIR_BUILD="${PROGRAM_DIR}" ARTIFACT_DIR_BUILD="${ARTIFACT_DIR}")
  if(T_INCLUDES)
    target_include_directories(${name} PUBLIC ${T_INCLUDES})
  endif()
  if(SANITIZE)
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  endif()
endfunction()

# A plug-in: <Base>.so in the program directory, only its entry points exported.
function(morvane_plugin name)
  cmake_parse_arguments(P "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  if(P_OUTPUT_DIR)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR})
  else()
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROGRAM_DIR})
  endif()
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_link_options(${name} PRIVATE -Wl,--no-undefined)
endfunction()

# morvane_fuzz(<name> SOURCES ... [LIBS ...]): a libFuzzer target, built only in the
# clang build of scripts/fuzz.sh (FUZZ=ON), which runs every fuzz_* target for a bounded time.
if(FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FUZZ)
  # What scripts/fuzz.sh builds: the fuzz targets and what they link, not the folders' tests.
  add_custom_target(morvane_fuzz_all)
endif()
function(morvane_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  add_dependencies(morvane_fuzz_all ${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# The sanitized build leaves the benchmarks out of its build (test.sh leaves them out of its
# run): what they would time there is the sanitizers, and building them costs the run minutes.
function(morvane_skip_benchmarks dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    if(t MATCHES "_bench$")
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    morvane_skip_benchmarks(${d})
  endforeach()
endfunction()
