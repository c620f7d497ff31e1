# Shared build settings and helpers for every deliverable.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# The sanitized and fuzzing builds optimize at -O1, as the sanitizers' own guides advise: their
# instrumentation makes -O2 take about twice as long to compile, for little speed in return.
if(SANITIZE)
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # clang's check of a call's function type: the host calls the editors' entry points through
  # the plug-in interface's types, and some editors' own definitions return a value there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# Environment every test runs with: sanitizer options, where artifacts go. The toolkit draws
# without GL here: a GL driver it loads is unloaded before the leak check, and what it held then
# shows in stacks no suppression can name.
set(MORVANE_TEST_ENV
  "ARTIFACT_DIR=${ARTIFACT_DIR}"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "NO_AT_BRIDGE=1"
  "GTK_A11Y=none"
  "GDK_GL=disable")
# The sanitizers make every program a few times slower: the limits a test waits within are
# scaled for that as for a busy machine (scripts/test-sandbox.sh).
if(SANITIZE)
  list(APPEND MORVANE_TEST_ENV "MORVANE_BUILD_SLOWNESS=2")
endif()

# Every test program starts through this: a fresh home and XDG folders of its own, settings in
# memory (scripts/test-sandbox.sh), so that no test writes into the user's home or another test's.
set(MORVANE_TEST_LAUNCH ${CMAKE_SOURCE_DIR}/scripts/test-sandbox.sh)

# morvane_add_test(<name> <command>...): a test started in its sandbox, with the tests' environment.
function(morvane_add_test name)
  add_test(NAME ${name} COMMAND ${MORVANE_TEST_LAUNCH} ${ARGN})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${MORVANE_TEST_ENV}")
  # Once the folder has set the test's own limit (a deferred call reads its arguments when it
  # runs: the name is written in now).
  cmake_language(EVAL CODE "cmake_language(DEFER CALL morvane_scaled_test_limit [[${name}]])")
endfunction()

# A test's TIMEOUT is a quiet machine's limit: the sandbox enforces it times the machine's
# slowness (scripts/test-sandbox.sh), and CTest's own limit becomes that bound at the largest
# factor, a ceiling should the sandbox's watch fail.
function(morvane_scaled_test_limit name)
  get_test_property(${name} TIMEOUT limit)
  if(NOT limit)
    set(limit 1500)
  endif()
  get_test_property(${name} ENVIRONMENT env)
  list(APPEND env "MORVANE_TEST_LIMIT_SECONDS=${limit}")
  math(EXPR ceiling "${limit} * 10 + 30")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ceiling})
endfunction()

# A test's own code compiles unoptimized, in half the time of -O1; what it tests is built as
# shipped, and the benchmarks, which time their own loops, keep -O2.
function(morvane_test_optimization name)
  if(NOT name MATCHES "_bench$")
    target_compile_options(${name} PRIVATE -O0)
  endif()
endfunction()

# The build folder and the checkout, for tests to find their files in: compiled into one
# generated unit (tests/support/BuildPaths.h), so that no other unit names the checkout and a
# build of another checkout finds them in the compiler cache.
function(morvane_build_paths_library)
  set(here ${CMAKE_BINARY_DIR}/build_paths_here.cpp)
  foreach(dir CMAKE_BINARY_DIR CMAKE_SOURCE_DIR)
    string(REPLACE "\\" "\\\\" ${dir}_text "${${dir}}")
    string(REPLACE "\"" "\\\"" ${dir}_text "${${dir}_text}")
  endforeach()
  file(CONFIGURE OUTPUT ${here} CONTENT "// Generated: where this build and its checkout are.
namespace build_paths {
extern const char* const kBuildDir = \"${CMAKE_BINARY_DIR_text}\";
extern const char* const kSourceDir = \"${CMAKE_SOURCE_DIR_text}\";
}  // namespace build_paths
")
  add_library(morvane_build_paths STATIC ${CMAKE_SOURCE_DIR}/tests/support/BuildPaths.cpp ${here})
  target_include_directories(morvane_build_paths PUBLIC ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()

# morvane_path_definitions(<target> <scope> <NAME> <path> [<NAME> <path>]...): each NAME a macro
# for its path (a const char*) to <target>'s code, through morvane_build_paths.
function(morvane_path_definitions target scope)
  set(defs "")
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest name path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE in_build)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${path}" NORMALIZE in_source)
    if(in_build)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE rel)
      list(APPEND defs "${name}=::build_paths::InBuild(\"${rel}\")")
    elseif(in_source)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE rel)
      list(APPEND defs "${name}=::build_paths::InSource(\"${rel}\")")
    else()
      message(FATAL_ERROR "${name}: ${path} lies outside the build and the checkout")
    endif()
  endwhile()
  target_compile_definitions(${target} ${scope} ${defs})
  target_link_libraries(${target} ${scope} morvane_build_paths)
endfunction()

# Precompiled headers. With clang, the headers a unit shares with most others (the toolkit's, the
# test framework's, the standard library's) cost a third of its time; they are precompiled once
# per build by a holder target and loaded by the units of every target of its kind. A holder and
# the units that load its headers must agree on optimization, position-independent code and
# visibility, hence one holder per kind:
#   test   test programs and test libraries, -O0 -fPIE (test libraries only go into programs):
#          tests/support/TestPrecompiledGui.h where the toolkit is linked, else TestPrecompiled.h
#   bench  benchmarks that link the toolkit, -fPIE, TestPrecompiledGui.h
#   lib    libraries that link the toolkit, -fPIC, cmake/precompiled/Toolkit.h
#   plugin the same, built with hidden visibility (the plug-ins)
# Libraries without the toolkit and the programs' few units are left as they are.
option(MORVANE_PCH "Precompile the headers most units share (clang only)" ON)
if(MORVANE_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(MORVANE_USE_PCH ON)
else()
  set(MORVANE_USE_PCH OFF)
endif()

# morvane_test_headers(<target>): <target> is test code (a program or a library of them).
function(morvane_test_headers name)
  if(NOT name MATCHES "_bench$")
    set_property(TARGET ${name} PROPERTY MORVANE_TEST_HEADERS ON)
  endif()
endfunction()

function(morvane_pch_holder holder header kind)
  if(TARGET ${holder})
    return()
  endif()
  add_library(${holder} OBJECT ${CMAKE_SOURCE_DIR}/cmake/precompiled/Empty.cpp)
  set_target_properties(${holder} PROPERTIES EXCLUDE_FROM_ALL ON)
  if(kind STREQUAL "test" OR kind STREQUAL "bench")
    set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${holder} PRIVATE -fPIE)
    target_link_libraries(${holder} PRIVATE GTest::gtest)
  endif()
  if(kind STREQUAL "test")
    target_compile_options(${holder} PRIVATE -O0)
  endif()
  if(kind STREQUAL "plugin")
    set_target_properties(${holder} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  # Named as a system header, found through its folder: the generated header that includes it
  # then holds no path of the checkout (cmake/compile-launch.sh).
  get_filename_component(dir ${header} DIRECTORY)
  get_filename_component(file ${header} NAME)
  target_include_directories(${holder} PRIVATE ${dir})
  set_property(TARGET ${holder} PROPERTY MORVANE_PCH_DIR ${dir})
  target_precompile_headers(${holder} PRIVATE <${file}>)
endfunction()

# morvane_precompiled_builds(<dir>): gives each target under <dir> the holder of its kind (what
# a target links is known only once every folder has been read).
function(morvane_precompiled_builds dir)
  if(NOT MORVANE_USE_PCH)
    return()
  endif()
  morvane_compiled_targets_under(${dir} targets)
  foreach(t ${targets})
    if(t MATCHES "^morvane_pch_")
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    morvane_links_matching(${t} "wx_gtk|wx_base" toolkit)
    get_target_property(test ${t} MORVANE_TEST_HEADERS)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    if(test)
      if(toolkit)
        morvane_pch_holder(morvane_pch_test_gui ${CMAKE_SOURCE_DIR}/tests/support/TestPrecompiledGui.h test)
        set(holder morvane_pch_test_gui)
      else()
        morvane_pch_holder(morvane_pch_test ${CMAKE_SOURCE_DIR}/tests/support/TestPrecompiled.h test)
        set(holder morvane_pch_test)
      endif()
      if(NOT type STREQUAL "EXECUTABLE")
        set_target_properties(${t} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${t} PRIVATE -fPIE)
      endif()
    elseif(NOT toolkit)
      continue()
    elseif(t MATCHES "_bench$")
      morvane_pch_holder(morvane_pch_bench ${CMAKE_SOURCE_DIR}/tests/support/TestPrecompiledGui.h bench)
      set(holder morvane_pch_bench)
    elseif(type STREQUAL "EXECUTABLE")
      continue()
    elseif(visibility STREQUAL "hidden")
      morvane_pch_holder(morvane_pch_plugin ${CMAKE_SOURCE_DIR}/cmake/precompiled/Toolkit.h plugin)
      set(holder morvane_pch_plugin)
    else()
      morvane_pch_holder(morvane_pch_lib ${CMAKE_SOURCE_DIR}/cmake/precompiled/Toolkit.h lib)
      set(holder morvane_pch_lib)
    endif()
    target_precompile_headers(${t} REUSE_FROM ${holder})
    get_target_property(dir ${holder} MORVANE_PCH_DIR)
    target_include_directories(${t} PRIVATE ${dir})
  endforeach()
endfunction()

# morvane_test(<name> SOURCES ... [LIBS ...] [GUI] [OWN_DISPLAY] [LABELS ...] [TIMEOUT s])
# GUI tests get a toolkit-aware main (tests/support); the others plain gtest_main.
# OWN_DISPLAY runs the program under an X server of its own, for tests that send keys and
# clicks through the server, which go to whichever window has the focus.
function(morvane_test name)
  cmake_parse_arguments(T "GUI;OWN_DISPLAY" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE morvane_gui_test_main ${T_LIBS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  endif()
  morvane_path_definitions(${name} PRIVATE PROGRAM_DIR_BUILD ${PROGRAM_DIR} ARTIFACT_DIR_BUILD ${ARTIFACT_DIR}
                           PROGRAM_FILES_BUILD ${PROGRAM_FILES})
  morvane_test_optimization(${name})
  morvane_test_headers(${name})
  if(T_OWN_DISPLAY)
    morvane_add_test(${name} ${CMAKE_SOURCE_DIR}/scripts/own-display.sh $<TARGET_FILE:${name}>)
  else()
    morvane_add_test(${name} $<TARGET_FILE:${name}>)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# morvane_keyboard_tests(<test> <gtest filter>): the tests of <test> that type through the
# display's keyboard (wxUIActionSimulator) run once more as <test>_keys, under an X server of
# their own (as OWN_DISPLAY tests do): a window of a test running beside them could take the
# keyboard's focus. In <test> itself they skip (they run where MORVANE_KEYBOARD is set).
function(morvane_keyboard_tests test filter)
  morvane_add_test(${test}_keys
    ${CMAKE_SOURCE_DIR}/scripts/own-display.sh $<TARGET_FILE:${test}> --gtest_filter=${filter})
  set_tests_properties(${test}_keys PROPERTIES
    ENVIRONMENT "${MORVANE_TEST_ENV};MORVANE_KEYBOARD=1" TIMEOUT 120)
endfunction()

# morvane_test_support(<name> SOURCES ... [LIBS ...] [INCLUDES ...]): sources that many test
# programs share, compiled once (an object library) instead of once for every program.
# Tests read editors through inline members of classes hidden inside the plug-ins, so the
# support code does not check dynamic types against them.
function(morvane_test_support name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} OBJECT ${T_SOURCES})
  morvane_test_optimization(${name})
  morvane_test_headers(${name})
  target_link_libraries(${name} PUBLIC morvane_gui_test_main ${T_LIBS} GTest::gtest)
  morvane_path_definitions(${name} PRIVATE PROGRAM_DIR_BUILD ${PROGRAM_DIR} ARTIFACT_DIR_BUILD ${ARTIFACT_DIR}
                           PROGRAM_FILES_BUILD ${PROGRAM_FILES})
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
  # Under the sanitizers their runtime is in the program, not in each library.
  if(NOT SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# morvane_editor(<Base> SOURCES ... LIBS ... [TEST_SUPPORT ...] [TEST_LIBS ...] [NO_VPTR_CHECK]):
# an editor plug-in, <Base>.so, whose version script src/<Base>.map lets out only the entry
# points: the helpers linked in from static libraries stay inside, so the host's copies and ours
# never bind to each other, and the library can be unloaded. Where the host is built, the
# TEST_SUPPORT sources are compiled once for all the editor's test programs (see
# morvane_editor_test), linked with TEST_LIBS, which every one of those programs links too.
# NO_VPTR_CHECK: every test program reads the editor through inline members of its classes,
# hidden inside the library, so their type information is not there to check casts against.
function(morvane_editor name)
  cmake_parse_arguments(P "NO_VPTR_CHECK" "" "SOURCES;LIBS;TEST_SUPPORT;TEST_LIBS" ${ARGN})
  morvane_plugin(${name} SOURCES ${P_SOURCES} LIBS ${P_LIBS})
  set(map ${CMAKE_CURRENT_SOURCE_DIR}/src/${name}.map)
  target_link_options(${name} PRIVATE -Wl,--version-script=${map})
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${map})
  if(NOT P_TEST_SUPPORT OR NOT TARGET morvane_host_core OR NOT TARGET morvane_gui_test_main)
    return()
  endif()
  string(TOLOWER ${name} base)
  morvane_test_support(${base}_test_support
    SOURCES ${P_TEST_SUPPORT}
    LIBS morvane_host_fixture morvane_host_core ${P_TEST_LIBS}
    INCLUDES ${CMAKE_SOURCE_DIR}/host/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  add_dependencies(${base}_test_support ${name})
  set_target_properties(${name} PROPERTIES MORVANE_TEST_LIBS "${P_TEST_LIBS}" MORVANE_NO_VPTR_CHECK "${P_NO_VPTR_CHECK}")
endfunction()

# morvane_editor_test(<Base> <name> SOURCES ... [LIBS ...] [OWN_DISPLAY] [NO_VPTR_CHECK]
#                     [WORKBOOK_FIXTURES] [LABELS ...] [TIMEOUT s]): a test program
# that runs the editor <Base> inside the real host, with the host's in-process fixture and the
# editor's test support. NO_VPTR_CHECK as for morvane_editor, for this program alone.
# WORKBOOK_FIXTURES: the program reads the workbook tests' fixtures.
function(morvane_editor_test editor name)
  cmake_parse_arguments(T "OWN_DISPLAY;NO_VPTR_CHECK;WORKBOOK_FIXTURES" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  string(TOLOWER ${editor} base)
  get_target_property(editor_libs ${editor} MORVANE_TEST_LIBS)
  get_target_property(no_vptr ${editor} MORVANE_NO_VPTR_CHECK)
  set(extra "")
  if(T_LABELS)
    list(APPEND extra LABELS ${T_LABELS})
  endif()
  if(T_OWN_DISPLAY)
    list(APPEND extra OWN_DISPLAY)
  endif()
  morvane_test(${name} GUI
    SOURCES ${T_SOURCES}
    LIBS morvane_resources_en ${base}_test_support morvane_host_fixture morvane_host_core ${editor_libs} ${T_LIBS}
    ${extra}
    TIMEOUT ${T_TIMEOUT})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/host/tests ${CMAKE_CURRENT_SOURCE_DIR}/src)
  if(no_vptr OR T_NO_VPTR_CHECK)
    target_compile_options(${name} PRIVATE -fno-sanitize=vptr)
  endif()
  if(T_WORKBOOK_FIXTURES)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/workbook/tests)
    morvane_path_definitions(${name} PRIVATE WORKBOOK_FIXTURES ${CMAKE_SOURCE_DIR}/platform/workbook/tests/fixtures)
  endif()
  add_dependencies(${name} ${editor})
endfunction()

# morvane_fuzz(<name> SOURCES ... [LIBS ...] [OPTIONS ...] [SEEDS ...]): a libFuzzer target,
# built only in the clang build of scripts/fuzz.sh (FUZZ=ON), which runs every fuzz_* target
# for a bounded time, with the target's own libFuzzer OPTIONS (-max_len=...) and the files of
# the SEEDS folders as the first inputs.
if(FUZZ)
  add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(FUZZ)
  # What scripts/fuzz.sh builds: the fuzz targets and what they link, not the folders' tests.
  add_custom_target(morvane_fuzz_all)
endif()
function(morvane_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;OPTIONS;SEEDS" ${ARGN})
  if(NOT FUZZ)
    return()
  endif()
  set(args ${F_OPTIONS})
  foreach(seed ${F_SEEDS})
    list(APPEND args ${CMAKE_CURRENT_SOURCE_DIR}/${seed})
  endforeach()
  list(JOIN args "\n" args)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.args "${args}\n")
  add_executable(${name} ${F_SOURCES})
  add_dependencies(morvane_fuzz_all ${name})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# The sanitized build leaves the benchmarks out of its build (test.sh leaves them out of its
# run): what they would time there is the sanitizers, and building them costs the run minutes.
function(morvane_skip_benchmarks dir)
  morvane_targets_under(${dir} targets)
  foreach(t ${targets})
    if(t MATCHES "_bench$")
      set_target_properties(${t} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endfunction()

# morvane_program_file(<path in the program directory> <file>): a file the build lays out in the
# program directory, made from <file> (a source, or a file the build makes).
function(morvane_program_file path file)
  set_property(GLOBAL APPEND PROPERTY MORVANE_PROGRAM_FILES "${path}\t${file}")
endfunction()

# morvane_program_manifest(<dir> <manifest>): writes the list of what the build lays out in the
# program directory, one "<path in it>\t<file it is made from>" a line: the programs and
# libraries built into it and the files named by morvane_program_file. Tests start from a copy
# of these alone (tests/support/RunningProgram.h), never from what a user saved in that folder.
function(morvane_program_manifest dir manifest)
  morvane_compiled_targets_under(${dir} targets)
  get_property(lines GLOBAL PROPERTY MORVANE_PROGRAM_FILES)
  foreach(t ${targets})
    get_target_property(runtime ${t} RUNTIME_OUTPUT_DIRECTORY)
    get_target_property(library ${t} LIBRARY_OUTPUT_DIRECTORY)
    if(runtime STREQUAL PROGRAM_DIR OR library STREQUAL PROGRAM_DIR)
      list(APPEND lines "$<TARGET_FILE_NAME:${t}>\t$<TARGET_FILE:${t}>")
    endif()
  endforeach()
  list(JOIN lines "\n" text)
  file(GENERATE OUTPUT ${manifest} CONTENT "${text}\n")
endfunction()

# Sets <out> to the targets made in <dir> and in the folders below it.
function(morvane_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    morvane_targets_under(${d} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Unity builds. Most of the build's time went into parsing the toolkit's headers (and
# GoogleTest's) again in every unit. The targets that use them compile their sources a few to a
# unit, each unit a generated file that includes them by paths relative to itself, so that
# another clone's build still finds its units in the compiler cache. (Precompiled headers of
# these headers are some 200 MB and cost as much to load as they save.) A source that clashes
# with its neighbours when put together with them (a name of its own in an anonymous namespace,
# the kernel's termios) is named in MORVANE_UNITY_ALONE and compiled alone.
option(MORVANE_UNITY "Compile the sources of the toolkit's and the tests' targets a few to a unit" ON)
set(MORVANE_UNITY_BATCH 4)
set(MORVANE_UNITY_ALONE
  host/serial/src/LineSpeed.cpp
  host/serial/tests/LineRates.cpp
  platform/tests/AsyncSocketTest.cpp
  platform/workbook/src/xlsreader.cpp
  platform/workbook/tests/WorkbookOracleTest.cpp
  plugins/itemora/model/tests/PluFileTest.cpp
  plugins/itemora/src/TextImportDlgs.cpp
  plugins/glyphor/render/tests/TextTest.cpp
  plugins/glyphor/designer/dialogs/src/LabelDialogs.cpp
  plugins/glyphor/designer/dialogs/src/PictureDialogs.cpp
  plugins/padrix/src/PluSelectDlg.cpp
  pelmora/model/tests/SaleRecordsTest.cpp)
list(TRANSFORM MORVANE_UNITY_ALONE PREPEND ${CMAKE_SOURCE_DIR}/)

# Sets <out> to the targets under <dir> that compile sources of their own.
function(morvane_compiled_targets_under dir out)
  morvane_targets_under(${dir} targets)
  set(kept "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      list(APPEND kept ${t})
    endif()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Sets <out> to ON when <target> links, directly or through what it links, a library whose name
# matches <regex>.
function(morvane_links_matching target regex out)
  morvane_link_closure(${target} closure)
  set(found OFF)
  foreach(lib ${closure})
    if(lib MATCHES "${regex}")
      set(found ON)
      break()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Sets <out> to what <target> links, directly and through what it links.
function(morvane_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    if(NOT TARGET ${item})
      continue()
    endif()
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
      continue()
    endif()
    set(libs "")
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      get_target_property(libs ${item} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${item} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib AND NOT lib MATCHES "NOTFOUND$" AND NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# morvane_unity_target(<target>): <target>'s C++ sources, MORVANE_UNITY_BATCH to a unit.
function(morvane_unity_target t)
  get_target_property(sources ${t} SOURCES)
  get_target_property(srcdir ${t} SOURCE_DIR)
  get_target_property(bindir ${t} BINARY_DIR)
  set(kept "")
  set(merged "")
  foreach(src ${sources})
    if(src MATCHES "\\.cpp$" AND NOT src MATCHES "^\\$<")
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
      get_source_file_property(generated ${path} TARGET_DIRECTORY ${t} GENERATED)
      if(NOT generated AND NOT path IN_LIST MORVANE_UNITY_ALONE)
        list(APPEND merged ${path})
        continue()
      endif()
    endif()
    list(APPEND kept ${src})
  endforeach()
  list(LENGTH merged count)
  if(count LESS 2)
    return()
  endif()
  set(unitdir ${bindir}/unity)
  set(index 0)
  while(merged)
    set(content "// ${t}'s sources, compiled as one unit.\n")
    foreach(n RANGE 1 ${MORVANE_UNITY_BATCH})
      if(NOT merged)
        break()
      endif()
      list(POP_FRONT merged path)
      file(RELATIVE_PATH rel ${unitdir} ${path})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT ${unitdir}/${t}_${index}.cpp CONTENT "${content}")
    list(APPEND kept ${unitdir}/${t}_${index}.cpp)
    math(EXPR index "${index} + 1")
  endwhile()
  set_property(TARGET ${t} PROPERTY SOURCES ${kept})
endfunction()

# morvane_unity_builds(<dir>): the targets under <dir> that link the toolkit or the test
# framework build as unity units.
function(morvane_unity_builds dir)
  if(NOT MORVANE_UNITY)
    return()
  endif()
  morvane_compiled_targets_under(${dir} targets)
  foreach(t ${targets})
    morvane_links_matching(${t} "wx_gtk|^GTest::" heavy)
    if(heavy)
      morvane_unity_target(${t})
    endif()
  endforeach()
endfunction()
