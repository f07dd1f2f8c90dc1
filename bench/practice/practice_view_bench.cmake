# The practice view's speed and cost with the real media engine, on a virtual display.
# Each prints its figures; its run_ target starts it on a virtual 1920x1080 screen.
find_package(Qt6 REQUIRED COMPONENTS Test)
find_program(XVFB_RUN xvfb-run)

add_library(stepview_practice_bench_support STATIC
  practice_bench_support.cpp practice_bench_support.h)
target_link_libraries(stepview_practice_bench_support PUBLIC stepview_store stepview_platform
  stepview_player stepview_media_engine Qt6::Widgets)

# Ctrl+P to the first frame painted against a plain window; each key to its effect on screen.
add_executable(bench_practice_view_speed practice_view_speed.cpp)
target_link_libraries(bench_practice_view_speed PRIVATE stepview_practice_bench_support
  stepview_practice stepview_viewer stepview_app stepview_platform_testing
  stepview_player_testing Qt6::Test)

if(XVFB_RUN)
  add_custom_target(run_bench_practice_view_speed
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:bench_practice_view_speed>
    DEPENDS bench_practice_view_speed
    USES_TERMINAL)
endif()

# CPU while a lesson plays full screen at 1920x1080, at 1.0x and 0.5x, against mpv on the
# same file (bash scripts/setup.sh bench installs it; without it only ours is measured).
add_executable(bench_practice_fullscreen_cpu practice_fullscreen_cpu.cpp)
target_link_libraries(bench_practice_fullscreen_cpu PRIVATE stepview_practice_bench_support
  stepview_practice stepview_player_testing Qt6::Test)

# Resident memory over a long A-B loop (--seconds, 600 unless told).
add_executable(bench_practice_loop_memory practice_loop_memory.cpp)
target_link_libraries(bench_practice_loop_memory PRIVATE stepview_practice_bench_support
  stepview_practice stepview_player_testing Qt6::Test)

if(XVFB_RUN)
  foreach(name bench_practice_fullscreen_cpu bench_practice_loop_memory)
    add_custom_target(run_${name}
      COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:${name}>
      DEPENDS ${name}
      USES_TERMINAL)
  endforeach()
endif()

# A take beside its lesson: a take chosen to its first frame painted, and the CPU of the two
# playing side by side against each alone.
add_executable(bench_practice_takes practice_takes.cpp)
target_link_libraries(bench_practice_takes PRIVATE stepview_practice_bench_support
  stepview_practice stepview_player_testing Qt6::Test)
if(XVFB_RUN)
  add_custom_target(run_bench_practice_takes
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:bench_practice_takes>
    DEPENDS bench_practice_takes
    USES_TERMINAL)
endif()

# Sections and routines: a section's first frame after the key, a routine's step to another
# lesson, a save of the sections.
add_executable(bench_practice_sections_speed practice_sections_speed.cpp)
target_link_libraries(bench_practice_sections_speed PRIVATE stepview_practice_bench_support
  stepview_practice stepview_player_testing Qt6::Test)
if(XVFB_RUN)
  add_custom_target(run_bench_practice_sections_speed
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:bench_practice_sections_speed>
    DEPENDS bench_practice_sections_speed
    USES_TERMINAL)
endif()

# The camera beside the lesson on its stand-in source: Ctrl+K to its first frame painted, and
# a take's stamps against the lesson frame on screen when each camera frame was taken.
add_executable(bench_practice_camera practice_camera.cpp)
target_link_libraries(bench_practice_camera PRIVATE stepview_practice_bench_support
  stepview_practice stepview_player_testing Qt6::Test)
if(XVFB_RUN)
  add_custom_target(run_bench_practice_camera
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:bench_practice_camera>
    DEPENDS bench_practice_camera
    USES_TERMINAL)
endif()
