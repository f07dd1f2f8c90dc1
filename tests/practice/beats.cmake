# Counts on the beat: the grid, the tapped tempo, the count-in and its sound.
add_executable(practice_beats_test
  ${CMAKE_CURRENT_LIST_DIR}/beat_grid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tap_tempo_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/side_clock_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/section_snap_test.cpp
)
target_link_libraries(practice_beats_test PRIVATE stepview_practice_beats GTest::gtest_main)
gtest_discover_tests(practice_beats_test DISCOVERY_MODE PRE_TEST)

# The counts' state, the count-in's sound files and its run, the counts painted over the
# picture, and their keys: in process, on the offscreen platform.
add_executable(practice_counts_test
  ${CMAKE_CURRENT_LIST_DIR}/stand_in_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/beat_counts_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in_runner_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/practice_counts_test.cpp
)
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(practice_counts_test PRIVATE stepview_practice_counts stepview_test_main
  Qt6::Test)
add_test(NAME practice_counts_test COMMAND practice_counts_test)

# The counts in the practice memory.
add_executable(practice_beat_memory_test ${CMAKE_CURRENT_LIST_DIR}/beat_memory_test.cpp)
target_link_libraries(practice_beat_memory_test PRIVATE stepview_store GTest::gtest_main)
gtest_discover_tests(practice_beat_memory_test DISCOVERY_MODE PRE_TEST)

# The counts in the practice view, with the scripted media engine, on the offscreen platform.
add_executable(practice_counts_view_test
  ${CMAKE_CURRENT_LIST_DIR}/practice_window_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/practice_counts_view_test.cpp
)
target_link_libraries(practice_counts_view_test PRIVATE stepview_practice stepview_viewer
  stepview_app stepview_platform_testing stepview_player_testing stepview_test_main Qt6::Test)
add_test(NAME practice_counts_view_test COMMAND practice_counts_view_test)
set_tests_properties(practice_counts_view_test PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
