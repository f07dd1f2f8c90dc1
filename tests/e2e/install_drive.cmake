# Makes a fresh drive root for the end-to-end tests: stepview1 and stepview2 installed into
# <drive>/cvglim as scripts/run.sh installs them, and the demo lesson library beside them.
#   cmake -DBUILD_DIR=... -DDRIVE=... -DLIBRARY_TOOL=... -DDEMO_SCRIPT=... -P install_drive.cmake
foreach(var BUILD_DIR DRIVE LIBRARY_TOOL DEMO_SCRIPT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_drive.cmake: ${var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${DRIVE})
file(MAKE_DIRECTORY ${DRIVE})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${DRIVE}/cvglim
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing into ${DRIVE}/cvglim failed")
endif()
foreach(exe stepview1 stepview2)
  if(NOT EXISTS ${DRIVE}/cvglim/${exe})
    message(FATAL_ERROR "${exe} was not installed into ${DRIVE}/cvglim")
  endif()
endforeach()

execute_process(COMMAND bash ${DEMO_SCRIPT} --tool ${LIBRARY_TOOL} --drive-c ${DRIVE}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the demo library failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env STEPVIEW_DRIVE_C=${DRIVE} ${LIBRARY_TOOL} list
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stepview-library list failed on the demo library")
endif()
