# Host tests: the logic against the fake platform (tests/fakes).
include(GoogleTest)

# An object library: the logic library calls into the fake (the platform
# seam, the toolkit's captions and waits), and the fake registers how a fatal
# error ends a host test, so it must be linked whole even into a test that
# names none of it; from a static archive it would be dropped.
add_library(qorinspy_fake_platform OBJECT tests/fakes/fake_platform.cpp)
target_link_libraries(qorinspy_fake_platform PUBLIC qorinspy_logic)
target_include_directories(qorinspy_fake_platform PUBLIC tests)

function(qorinspy_host_test name)
  add_executable(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QORINSPY_HOST_TARGETS ${name})
  target_link_libraries(${name} PRIVATE qorinspy_fake_platform GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
endfunction()

qorinspy_host_test(focus_data_test tests/core/focus_data_test.cpp)
qorinspy_host_test(clock_test tests/core/clock_test.cpp)
qorinspy_host_test(focus_tracker_test tests/core/focus_tracker_test.cpp)
qorinspy_host_test(focus_presenter_test tests/core/focus_presenter_test.cpp)
qorinspy_host_test(worker_loop_test tests/core/worker_loop_test.cpp)
qorinspy_host_test(text_builder_test tests/support/text_builder_test.cpp)
qorinspy_host_test(join_lines_test tests/ui/join_lines_test.cpp)
qorinspy_host_test(fatal_error_test tests/platform/fatal_error_test.cpp)
qorinspy_host_test(fatal_error_box_test tests/toolkit/fatal_error_box_test.cpp)

# The layers only point down: ui -> core -> toolkit -> support -> platform.
add_test(NAME include_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/check_layers.sh ${CMAKE_SOURCE_DIR}/src)
add_test(NAME link_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tests/layers/check_link.sh ${CMAKE_NM}
  ${CMAKE_BINARY_DIR}/layer_objects.txt)
qorinspy_host_test(end_claim_test tests/toolkit/end_claim_test.cpp)
qorinspy_host_test(caption_slots_test tests/toolkit/caption_slots_test.cpp)
qorinspy_host_test(text_locale_test tests/toolkit/text_locale_test.cpp)
qorinspy_host_test(window_placement_test tests/toolkit/window_placement_test.cpp)

# The link check reads the objects of every target of this build, so that a
# source of src/ compiled into any of them is checked (the check keeps those
# under src/). Of ui/ the host compiles only join_lines.cpp: the others
# include <windows.h>, directly or through their headers, and are checked in
# the Windows build, whose list holds the program's objects.
get_property(qorinspy_host_targets GLOBAL PROPERTY QORINSPY_HOST_TARGETS)
set(qorinspy_layer_objects "")
foreach(target qorinspy_logic qorinspy_fake_platform ${qorinspy_host_targets})
  string(APPEND qorinspy_layer_objects "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>\n")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/layer_objects.txt CONTENT "${qorinspy_layer_objects}")
