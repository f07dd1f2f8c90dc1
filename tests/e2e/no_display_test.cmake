# A start with no display to be had (DISPLAY names one where no X server runs) ends with one
# line that says so and exit status 1: never by an abort. Run for each program given.
#
#   cmake -DPROGRAMS="stepview1;stepview2" -DDRIVE=DIR -P no_display_test.cmake

# A display number that no X server holds.
set(display 900)
while(EXISTS /tmp/.X11-unix/X${display} OR EXISTS /tmp/.X${display}-lock)
  math(EXPR display "${display} + 1")
endwhile()

foreach(program IN LISTS PROGRAMS)
  get_filename_component(name ${program} NAME)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
      DISPLAY=:${display} STEPVIEW_DRIVE_C=${DRIVE} ${program}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
  if(NOT result STREQUAL "1")
    message(FATAL_ERROR "${name} without a display ended with \"${result}\", not exit status 1:\n${err}")
  endif()
  if(NOT err MATCHES "${name}: cannot start: [^\n]*:${display}")
    message(FATAL_ERROR "${name} without a display did not say why it cannot start:\n${err}")
  endif()
  message(STATUS "${name}: ${err}")
endforeach()
