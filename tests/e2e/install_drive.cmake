# Installs the build into a fresh prefix as scripts/run.sh installs it (programs, launcher,
# menu entry, icons), and makes the demo lesson library in a fresh drive root with the
# installed stepview-demo-library. The library folder must hold no programs.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPROGRAM_DIR=... -DDRIVE=... -P install_drive.cmake
foreach(var BUILD_DIR PREFIX PROGRAM_DIR DRIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_drive.cmake: ${var} not given")
  endif()
endforeach()

file(REMOVE_RECURSE ${PREFIX} ${DRIVE})
file(MAKE_DIRECTORY ${DRIVE})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installing into ${PREFIX} failed")
endif()
foreach(file ${PROGRAM_DIR}/stepview1 ${PROGRAM_DIR}/stepview2 ${PREFIX}/bin/stepview
             ${PREFIX}/bin/stepview-library ${PREFIX}/bin/stepview-demo-library)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} was not installed")
  endif()
endforeach()

execute_process(COMMAND bash ${PREFIX}/bin/stepview-demo-library --drive-c ${DRIVE}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "making the demo library with ${PREFIX}/bin/stepview-demo-library failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env STEPVIEW_DRIVE_C=${DRIVE}
    ${PREFIX}/bin/stepview-library list
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "stepview-library list failed on the demo library")
endif()
file(GLOB_RECURSE in_library LIST_DIRECTORIES false ${DRIVE}/*stepview*)
if(in_library)
  message(FATAL_ERROR "the library folder holds program files: ${in_library}")
endif()
