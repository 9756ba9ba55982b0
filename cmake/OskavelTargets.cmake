# Shared compile settings and helpers for Oskavel's targets.

add_library(oskavel_options INTERFACE)
target_compile_options(oskavel_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough)
target_compile_definitions(oskavel_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_KEYWORDS QT_NO_URL_CAST_FROM_STRING)
if(OSKAVEL_WERROR)
  target_compile_options(oskavel_options INTERFACE -Werror)
endif()
if(OSKAVEL_SANITIZE)
  target_compile_options(oskavel_options INTERFACE
    -fsanitize=address,undefined,float-cast-overflow
    -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
  target_link_options(oskavel_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(OSKAVEL_FUZZ)
  target_compile_options(oskavel_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(oskavel_options INTERFACE -fsanitize=address,undefined)
endif()

# oskavel_library(name SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# One library per src/ folder (or two: a pure core and its Qt part). Headers are
# reached as "folder/Header.h" from src/.
function(oskavel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC oskavel_options ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# oskavel_headers(name HEADERS ... [LIBS ...])
# The header-only part of a folder: value types that a target without Qt, or one
# lower down, needs without the folder's library.
function(oskavel_headers name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  add_library(${name} INTERFACE ${ARG_HEADERS})
  target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} INTERFACE oskavel_options ${ARG_LIBS})
endfunction()

# oskavel_check_server_url(variable)
# Stops the configure unless the cache variable holding a deployment's server URL is
# empty, an https URL or http to a loopback address: what UrlPolicy accepts at run time.
function(oskavel_check_server_url variable)
  set(url "${${variable}}")
  if(NOT url STREQUAL ""
     AND NOT url MATCHES "^https://[^/]+"
     AND NOT url MATCHES "^http://(127\\.[0-9.]+|localhost|\\[::1\\])(:[0-9]+)?(/|$)")
    message(FATAL_ERROR "${variable} must be empty, an https URL or http to a loopback address")
  endif()
endfunction()

# oskavel_test(name LABEL unit|integration|ui SOURCES ... [LIBS ...] [ENV ...] [TIMEOUT s]
#              [QT core|gui|widgets] [LOCK resource])
# One GoogleTest program; every test in it is registered with ctest under the label.
# Tests that share a LOCK never run at the same time within one ctest run; other runs
# on the machine know nothing of it, so a test gets its own ports, folders, displays
# and buses instead wherever it can (the whole application takes its ports from the
# environment, see tests/app/FreshHome.h).
#
# QT gives the program the shared main of tests/support/qt/QtTestMain.cpp, which makes
# the one application object of the kind named (QCoreApplication, QGuiApplication or
# QApplication) before the first test and destroys it after the last; gui and widgets
# run on the offscreen platform unless QT_QPA_PLATFORM is set. Tests then never make
# an application of their own. "support/qt/SpinUntil.h" runs the event loop until a
# condition holds. A window test, for example:
#   oskavel_test(settings_window_tests LABEL ui QT widgets
#     SOURCES SettingsWindowTest.cpp LIBS oskavel_settings)
function(oskavel_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT;QT;LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(ARG_QT)
    if(NOT ARG_QT MATCHES "^(core|gui|widgets)$")
      message(FATAL_ERROR "oskavel_test(${name}): QT is core, gui or widgets, not ${ARG_QT}")
    endif()
    set(main oskavel_test_qt_main_${ARG_QT})
  else()
    set(main GTest::gtest_main)
  endif()
  # Every test program runs in a home and environment of its own, and OpenSSL skips its
  # clean-up at exit as in the application (see the files).
  add_executable(${name} ${ARG_SOURCES}
    ${PROJECT_SOURCE_DIR}/tests/support/common/IsolatedEnvironment.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/common/NoCryptoCleanupAtExit.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE oskavel_options ${ARG_LIBS} GTest::gmock ${main}
    oskavel_platform)
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${ARG_ENV}" ${lock})
endfunction()

# The largest input a fuzz target gets (libFuzzer's -max_len, and the most a seed may
# hold): room for texts nested deep enough to overflow a reader that recurses.
set(OSKAVEL_FUZZ_MAX_LEN 131072)
set(OSKAVEL_FUZZ_SECONDS 60 CACHE STRING "How long each libFuzzer run of the fuzz build's ctest lasts")

# oskavel_fuzzer(name SOURCES ... LIBS ... CORPUS dir)
# With OSKAVEL_FUZZ a libFuzzer program, registered as a ctest (label fuzz) that runs
# it for OSKAVEL_FUZZ_SECONDS from the seed corpus; what it finds goes to the build
# folder, never into the seeds. Otherwise the same entry point driven by a small main
# that replays the seed corpus, registered as a ctest so it keeps building.
function(oskavel_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(OSKAVEL_FUZZ)
    add_executable(${name} ${ARG_SOURCES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/CorpusReplay.cpp)
    target_compile_definitions(${name} PRIVATE OSKAVEL_FUZZ_MAX_LEN=${OSKAVEL_FUZZ_MAX_LEN})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE oskavel_options ${ARG_LIBS})
  if(OSKAVEL_FUZZ)
    set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}-found)
    file(MAKE_DIRECTORY ${found})
    add_test(NAME fuzz.${name}
      COMMAND ${name} -max_len=${OSKAVEL_FUZZ_MAX_LEN} -max_total_time=${OSKAVEL_FUZZ_SECONDS}
              -print_final_stats=1 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-
              ${found} ${ARG_CORPUS})
    math(EXPR timeout "${OSKAVEL_FUZZ_SECONDS} + 120")
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
  else()
    add_test(NAME fuzz.${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS unit TIMEOUT 120)
  endif()
endfunction()

# Adds every immediate subfolder of dir that has a CMakeLists.txt, in name order.
function(oskavel_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${dir}/${child} AND EXISTS ${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()
