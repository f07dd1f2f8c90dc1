# Counts on the beat: the grid of counts over a lesson, the tapped tempo, and the count-in.
# Qt Core only.
add_library(stepview_practice_beats STATIC
  ${CMAKE_CURRENT_LIST_DIR}/beat_grid.h ${CMAKE_CURRENT_LIST_DIR}/beat_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tap_tempo.h ${CMAKE_CURRENT_LIST_DIR}/tap_tempo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in.h ${CMAKE_CURRENT_LIST_DIR}/count_in.cpp
)
target_link_libraries(stepview_practice_beats PUBLIC Qt6::Core)

