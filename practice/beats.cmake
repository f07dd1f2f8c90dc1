# Counts on the beat: the grid of counts over a lesson, the tapped tempo, the count-in, its
# spoken counts and its sound files, and the counts a lesson keeps. Qt Core only.
add_library(stepview_practice_beats STATIC
  ${CMAKE_CURRENT_LIST_DIR}/beat_grid.h ${CMAKE_CURRENT_LIST_DIR}/beat_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tap_tempo.h ${CMAKE_CURRENT_LIST_DIR}/tap_tempo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in.h ${CMAKE_CURRENT_LIST_DIR}/count_in.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_voices.h ${CMAKE_CURRENT_LIST_DIR}/count_voices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in_sound.h ${CMAKE_CURRENT_LIST_DIR}/count_in_sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/beat_counts.h ${CMAKE_CURRENT_LIST_DIR}/beat_counts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/side_clock.h ${CMAKE_CURRENT_LIST_DIR}/side_clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/section_snap.h ${CMAKE_CURRENT_LIST_DIR}/section_snap.cpp
)
target_link_libraries(stepview_practice_beats PUBLIC Qt6::Core)

# The spoken counts are made at build time: espeak-ng speaks each number, sox cuts the
# silence before and after it and stores it as raw 16-bit little-endian mono samples at
# 22050 Hz (the rate of count_voices.h). Without espeak-ng, sox makes clicks instead, the
# first one higher.
find_program(ESPEAK_NG espeak-ng)
find_program(SOX sox)
if(NOT SOX)
  message(FATAL_ERROR "sox is needed to make the count-in's sounds: bash scripts/setup.sh build")
endif()
set(count_voice_dir ${CMAKE_CURRENT_BINARY_DIR}/counts)
set(count_voice_files)
set(count_click_hz 1760 1320 1320 1320)
foreach(word five six seven eight)
  set(raw ${count_voice_dir}/${word}.raw)
  set(to_raw -t raw -r 22050 -c 1 -b 16 -e signed-integer -L ${raw})
  if(ESPEAK_NG)
    add_custom_command(OUTPUT ${raw}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${count_voice_dir}
      COMMAND ${ESPEAK_NG} -v en -s 240 -w ${count_voice_dir}/${word}.wav ${word}
      COMMAND ${SOX} ${count_voice_dir}/${word}.wav ${to_raw}
              silence 1 0.002 2% reverse silence 1 0.002 1% reverse norm -1
      VERBATIM)
  else()
    list(POP_FRONT count_click_hz hz)
    add_custom_command(OUTPUT ${raw}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${count_voice_dir}
      COMMAND ${SOX} -n ${to_raw} synth 0.04 sine ${hz} fade 0 0.04 0.03 norm -1
      VERBATIM)
  endif()
  list(APPEND count_voice_files ${raw})
endforeach()
qt_add_resources(stepview_practice_beats practice_count_voices
  PREFIX /practice/counts
  BASE ${count_voice_dir}
  FILES ${count_voice_files})

# What the practice view shows and does of the counts: their keys, the counts over the
# picture, and the count-in through the media engine.
add_library(stepview_practice_counts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/counts_painting.h ${CMAKE_CURRENT_LIST_DIR}/counts_painting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/count_in_runner.h ${CMAKE_CURRENT_LIST_DIR}/count_in_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/practice_counts.h ${CMAKE_CURRENT_LIST_DIR}/practice_counts.cpp
)
target_link_libraries(stepview_practice_counts PUBLIC stepview_practice_beats stepview_player
  Qt6::Widgets)
