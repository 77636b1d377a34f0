# The tests of a Linux cross build (cmake/aarch64-linux-gnu.cmake,
# cmake/s390x-linux-gnu.cmake), run under qemu-user: included by
# CMakeLists.txt, which then builds and registers the same unit, end-to-end
# and screen tests as for the build machine.
include(cmake/googletest_from_source.cmake)
set(TALLYVANE_GTEST_MAIN gtest_main)

# ctest starts the unit tests through CMAKE_CROSSCOMPILING_EMULATOR by
# itself; everything else that starts a program (the Python harness, the
# template tests' system()) gets a wrapper that execs the emulator, so that
# signals sent to the wrapper's process reach the program itself.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(emulator_command "")
  foreach(word ${CMAKE_CROSSCOMPILING_EMULATOR})
    string(APPEND emulator_command "'${word}' ")
  endforeach()
  foreach(program tallyvane make_sample_log make_template)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/emulated-${program}
      CONTENT "#!/bin/sh\nexec ${emulator_command}'$<TARGET_FILE:${program}>' \"$@\"\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                       WORLD_READ WORLD_EXECUTE)
    set(TALLYVANE_RUN_${program} ${CMAKE_BINARY_DIR}/emulated-${program})
  endforeach()
endif()

# The same runs through this build and the build machine's: $TALLYVANE_LINUX
# names the latter when ctest starts.
find_program(TALLYVANE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
file(GLOB TALLYVANE_CROSS_SCRIPT_TESTS CONFIGURE_DEPENDS tests/cross/test_*.py)
foreach(script ${TALLYVANE_CROSS_SCRIPT_TESTS})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME cross.${name}
    COMMAND ${TALLYVANE_PYTHON} -m unittest -v ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/cross)
  set_tests_properties(cross.${name} PROPERTIES
    TIMEOUT 600
    ENVIRONMENT "TALLYVANE=${TALLYVANE_RUN_tallyvane};TALLYVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TALLYVANE_MAKE_SAMPLE_LOG=${TALLYVANE_RUN_make_sample_log};PYTHONPATH=${CMAKE_SOURCE_DIR}/tests:${CMAKE_SOURCE_DIR}/tests/e2e;PYTHONDONTWRITEBYTECODE=1")
endforeach()
