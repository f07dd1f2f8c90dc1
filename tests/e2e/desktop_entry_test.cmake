# The menu entry as the install writes it: valid to desktop-file-validate, its Exec given the
# files to open (%F), and a MimeType list of video types only, so that a file manager offers
# StepView for a video ("Open With") and hands over the files chosen.
#
#   cmake -DENTRY_IN=app/stepview.desktop.in -DVALIDATE=desktop-file-validate -DOUT=DIR
#         -P desktop_entry_test.cmake

set(STEPVIEW_LAUNCHER /usr/bin/stepview)
configure_file(${ENTRY_IN} ${OUT}/stepview.desktop @ONLY)
execute_process(COMMAND ${VALIDATE} ${OUT}/stepview.desktop
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR out MATCHES "error:" OR err MATCHES "error:")
  message(FATAL_ERROR "desktop-file-validate rejects the menu entry:\n${out}${err}")
endif()

file(STRINGS ${OUT}/stepview.desktop lines)
set(exec "")
set(types "")
foreach(line IN LISTS lines)
  if(line MATCHES "^Exec=(.*)$")
    set(exec "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^MimeType=(.*)$")
    set(types "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT exec STREQUAL "\"/usr/bin/stepview\" %F")
  message(FATAL_ERROR "Exec does not hand the files over: \"${exec}\"")
endif()
foreach(type video/mp4 video/quicktime video/webm video/x-matroska video/mpeg)
  if(NOT types MATCHES "(^|;)${type};")
    message(FATAL_ERROR "MimeType lacks ${type}: \"${types}\"")
  endif()
endforeach()
string(REPLACE ";" "\n" listed "${types}")
string(REGEX MATCHALL "[^\n]+" listed "${listed}")
foreach(type IN LISTS listed)
  if(NOT type MATCHES "^video/[a-z0-9.+-]+$")
    message(FATAL_ERROR "MimeType names what is no video: \"${type}\"")
  endif()
endforeach()
message(STATUS "Exec=${exec}\nMimeType=${types}")
