# The Windows build: the program, its test build, and the tests that run
# under Wine (through the cross-compiling emulator).

# The system side: routine binding, the Win32 platform and our toolkit, in
# the same archive as the logic above them. Nothing below calls up: the
# toolkit registers the fatal error box with the platform at its start, and
# the window gives the presenter its labels.
set(QORINSPY_SYSTEM_SOURCES
  src/platform/routine_binding.cpp
  src/platform/win32_api.cpp
  src/platform/desktop_platform_win32.cpp
  src/toolkit/window_scaling.cpp
  src/toolkit/title_bar_drag.cpp
  src/toolkit/window_builder.cpp
  src/toolkit/notice.cpp
  src/toolkit/modal_box.cpp
  src/toolkit/ui_thread.cpp
  src/toolkit/clipboard.cpp
  src/toolkit/program_end.cpp
  src/toolkit/toolkit_start.cpp)
target_sources(qorinspy_logic PRIVATE ${QORINSPY_SYSTEM_SOURCES})

# The same library with the test build's observation points (test_hooks.h).
add_library(qorinspy_logic_test STATIC ${QORINSPY_LOGIC_SOURCES} ${QORINSPY_SYSTEM_SOURCES}
  src/support/test_hooks.cpp)
target_include_directories(qorinspy_logic_test PUBLIC src)
target_compile_definitions(qorinspy_logic_test PUBLIC QORINSPY_TEST_BUILD)
target_link_libraries(qorinspy_logic_test PUBLIC Threads::Threads)

set(QORINSPY_PROGRAM_SOURCES
  src/ui/entry.cpp
  src/ui/main_window.cpp
  src/ui/copy_info_command.cpp
  src/ui/workers.cpp
  src/ui/program.cpp
  res/qorinspy.rc)

add_executable(QorinSPY WIN32 ${QORINSPY_PROGRAM_SOURCES})
target_link_libraries(QorinSPY PRIVATE qorinspy_logic)
if(NOT MSVC)
  target_link_options(QorinSPY PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)  # the product ships without symbols
endif()

# The same program with observation points for the end-to-end tests.
add_executable(QorinSPY_test WIN32 ${QORINSPY_PROGRAM_SOURCES})
target_link_libraries(QorinSPY_test PRIVATE qorinspy_logic_test)

set_target_properties(QorinSPY QorinSPY_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# Waits for the program's window, for the run script's screenshot; and a
# window with a title outside every code page, for the screenshot of
# scripts/code-page-screenshot.sh.
add_executable(wait_for_window tools/wait_for_window.cpp)
add_executable(sample_window tools/sample_window.cpp)
set_target_properties(wait_for_window sample_window PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The harness that drives the program from another process: the Wine tests
# and the benchmark both use it (no test framework in it).
add_library(qorinspy_harness STATIC EXCLUDE_FROM_ALL tests/harness/desktop.cpp tests/harness/program_driver.cpp
  tests/harness/process_counters.cpp tests/harness/wine_test_support.cpp tests/harness/checks.cpp
  tests/harness/measuring.cpp)
target_include_directories(qorinspy_harness PUBLIC tests/harness src)
target_link_libraries(qorinspy_harness PUBLIC psapi shell32)

# The check kit: the end-to-end checks of the released QorinSPY.exe beside
# it, for anyone to run on a real Windows (check/); shipped in a zip of its
# own (release.cmake). Its checks are the harness's, shared with the tests.
add_executable(QorinSPY-check WIN32 check/check_main.cpp check/check_list.cpp check/machine_report.cpp
  check/foreground_events.cpp res/check.rc)
target_include_directories(QorinSPY-check PRIVATE check)
target_compile_definitions(QorinSPY-check PRIVATE QORINSPY_CMAKE_VERSION="${PROJECT_VERSION}")
target_link_libraries(QorinSPY-check PRIVATE qorinspy_harness bcrypt version)
set_target_properties(QorinSPY-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(QorinSPY-check QorinSPY)
if(NOT MSVC)
  target_link_options(QorinSPY-check PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s> -Wl,--no-insert-timestamp)
endif()

# --- Tests under Wine. They share one desktop and its foreground: serial. ---
if(QORINSPY_TESTS)
add_library(qorinspy_wine_test_support STATIC tests/harness/wine_test_main.cpp)
target_include_directories(qorinspy_wine_test_support PUBLIC tests tests/harness)
target_link_libraries(qorinspy_wine_test_support PUBLIC qorinspy_harness GTest::gtest)

function(qorinspy_wine_test name timeout)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qorinspy_logic qorinspy_wine_test_support)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT ${timeout})
endfunction()

qorinspy_wine_test(paced_wait_wine_test 120 tests/core/paced_wait_wine_test.cpp)
qorinspy_wine_test(focus_tracker_wine_test 120 tests/core/focus_tracker_wine_test.cpp)
qorinspy_wine_test(routine_binding_wine_test 120 tests/platform/routine_binding_wine_test.cpp)
qorinspy_wine_test(focus_event_hook_wine_test 120 tests/platform/focus_event_hook_wine_test.cpp)
qorinspy_wine_test(window_builder_wine_test 120 tests/toolkit/window_builder_wine_test.cpp res/qorinspy.rc)
qorinspy_wine_test(clipboard_wine_test 120 tests/toolkit/clipboard_wine_test.cpp)
qorinspy_wine_test(worker_loop_wine_test 120 tests/core/worker_loop_wine_test.cpp)

# End to end: a driver process starts the test build of the program.
target_sources(qorinspy_wine_test_support PRIVATE tests/harness/program_checks.cpp)
qorinspy_wine_test(program_wine_test 300 tests/ui/program_wine_test.cpp)
add_dependencies(program_wine_test QorinSPY_test QorinSPY)
qorinspy_wine_test(copy_info_wine_test 300 tests/ui/copy_info_wine_test.cpp)
add_dependencies(copy_info_wine_test QorinSPY_test)
qorinspy_wine_test(program_end_wine_test 300 tests/ui/program_end_wine_test.cpp)
add_dependencies(program_end_wine_test QorinSPY_test)
qorinspy_wine_test(outside_messages_wine_test 300 tests/ui/outside_messages_wine_test.cpp)
add_dependencies(outside_messages_wine_test QorinSPY_test)
qorinspy_wine_test(program_stress_wine_test 900 tests/ui/program_stress_wine_test.cpp)
add_dependencies(program_stress_wine_test QorinSPY_test)
qorinspy_wine_test(focus_events_wine_test 300 tests/ui/focus_events_wine_test.cpp)
add_dependencies(focus_events_wine_test QorinSPY_test)
# The program under each ANSI code page: the same test started under each
# locale (scripts/wine-run reads QS_WINE_LOCALE), the program with it. Wine 8
# cannot be given code page 65001: it takes the code page from the locale.
qorinspy_wine_test(code_pages_wine_test 300 tests/ui/code_pages_wine_test.cpp)
add_dependencies(code_pages_wine_test QorinSPY_test)
set_tests_properties(code_pages_wine_test PROPERTIES ENVIRONMENT QS_WINE_LOCALE=zh_CN.UTF-8)
foreach(locale en_US zh_TW)
  add_test(NAME code_pages_wine_test_${locale} COMMAND code_pages_wine_test)
  set_tests_properties(code_pages_wine_test_${locale} PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
    ENVIRONMENT QS_WINE_LOCALE=${locale}.UTF-8)
endforeach()
# A user locale apart from the system's: English on a Chinese system. The
# locales it needs are compiled into locales/ of this build (scripts/test.sh).
add_test(NAME code_pages_wine_test_english_user COMMAND code_pages_wine_test)
set_tests_properties(code_pages_wine_test_english_user PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
  ENVIRONMENT "QS_WINE_LOCALE=zh_CN.UTF-8/en_US.UTF-8;LOCPATH=${CMAKE_BINARY_DIR}/locales")
# The same end-to-end tests against the product as shipped, QorinSPY.exe:
# a fault that only the product has (a hook that changes more than it should,
# a link or resource difference) cannot pass. Tests that need a test hook skip
# themselves there.
function(qorinspy_on_the_product test exe locale)
  add_test(NAME ${test}_product COMMAND ${exe})
  set_tests_properties(${test}_product PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
    ENVIRONMENT "QORINSPY_PROGRAM=QorinSPY.exe;QS_WINE_LOCALE=${locale}")
  add_dependencies(${exe} QorinSPY)
endfunction()
qorinspy_on_the_product(program_wine_test program_wine_test zh_CN.UTF-8)
qorinspy_on_the_product(outside_messages_wine_test outside_messages_wine_test zh_CN.UTF-8)
qorinspy_on_the_product(copy_info_wine_test copy_info_wine_test zh_CN.UTF-8)
qorinspy_on_the_product(code_pages_wine_test_en_US code_pages_wine_test en_US.UTF-8)
# The check kit, run as a user runs it, against the product beside it.
qorinspy_wine_test(check_kit_wine_test 400 tests/check/check_kit_wine_test.cpp)
add_dependencies(check_kit_wine_test QorinSPY-check QorinSPY)
# The window at 96, 120, 144 and 192 DPI (sets and restores the user's DPI).
qorinspy_wine_test(display_scaling_wine_test 300 tests/ui/display_scaling_wine_test.cpp)
add_dependencies(display_scaling_wine_test QorinSPY_test)
endif()

# The benchmark (scripts/bench.sh), built only on its own command.
include(bench/bench.cmake)

# The layers also hold at link time: no object needs a symbol that only a
# higher layer defines (tests/layers/check_link.sh).
if(QORINSPY_TESTS)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_objects.txt
    CONTENT "$<JOIN:$<TARGET_OBJECTS:qorinspy_logic>,\n>\n$<JOIN:$<TARGET_OBJECTS:QorinSPY>,\n>\n")
  add_test(NAME link_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/check_link.sh ${CMAKE_NM}
    ${CMAKE_BINARY_DIR}/layer_objects.txt)
  # The test build too: its hooks are code of the layers like any other.
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_objects_test_build.txt
    CONTENT "$<JOIN:$<TARGET_OBJECTS:qorinspy_logic_test>,\n>\n$<JOIN:$<TARGET_OBJECTS:QorinSPY_test>,\n>\n")
  add_test(NAME link_layers_test_build COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/check_link.sh ${CMAKE_NM}
    ${CMAKE_BINARY_DIR}/layer_objects_test_build.txt)
endif()
