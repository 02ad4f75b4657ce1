# The benchmark (scripts/bench.sh): its driver and the two reference windows
# it measures the program against. Built only when asked for by name.
add_executable(bench_driver EXCLUDE_FROM_ALL
  bench/bench_driver.cpp
  bench/bench_support.cpp
  bench/measure_parts.cpp
  bench/measure_latency.cpp
  bench/measure_capture.cpp
  bench/measure_memory.cpp
  bench/measure_lifetime.cpp
)
target_link_libraries(bench_driver PRIVATE qorinspy_harness)

add_executable(bench_bare_window WIN32 EXCLUDE_FROM_ALL bench/reference_window.cpp)
add_executable(bench_floor_window WIN32 EXCLUDE_FROM_ALL bench/reference_window.cpp)
target_compile_definitions(bench_floor_window PRIVATE FLOOR_THREADS)

set_target_properties(bench_driver bench_bare_window bench_floor_window PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_custom_target(bench DEPENDS QorinSPY bench_driver bench_bare_window bench_floor_window)

# The same program with the focus-event hook left out at build time: the
# benchmark measures what the hook adds beside the poll alone.
add_library(qorinspy_logic_poll_only STATIC EXCLUDE_FROM_ALL ${QORINSPY_LOGIC_SOURCES} ${QORINSPY_SYSTEM_SOURCES})
target_include_directories(qorinspy_logic_poll_only PUBLIC src)
target_compile_definitions(qorinspy_logic_poll_only PUBLIC QORINSPY_POLL_ONLY)
target_link_libraries(qorinspy_logic_poll_only PUBLIC Threads::Threads)
add_executable(QorinSPY_poll_only WIN32 EXCLUDE_FROM_ALL ${QORINSPY_PROGRAM_SOURCES})
target_link_libraries(QorinSPY_poll_only PRIVATE qorinspy_logic_poll_only)
set_target_properties(QorinSPY_poll_only PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(bench QorinSPY_poll_only)
if(NOT MSVC)
  target_link_options(QorinSPY_poll_only PRIVATE -s)  # as shipped, so that sizes compare
endif()

# A short soak of the driver under Wine, with the tests, so that the mode
# `scripts/bench.sh --soak` offers keeps working (bench/soak_check.sh).
if(QORINSPY_TESTS)
  set_target_properties(bench_driver PROPERTIES EXCLUDE_FROM_ALL OFF)
  add_test(NAME bench_soak_check COMMAND bash ${CMAKE_SOURCE_DIR}/bench/soak_check.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_BINARY_DIR}/bin 0.1 ${CMAKE_BINARY_DIR}/bench-soak-check)
  set_tests_properties(bench_soak_check PROPERTIES RUN_SERIAL TRUE TIMEOUT 180)
endif()
