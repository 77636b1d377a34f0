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
  # For the tests that install the program somewhere of its own (where it
  # looks for its template), the target's program and the emulator.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator_words)
  set(TALLYVANE_PYTHON_TEST_ENVIRONMENT
    "TALLYVANE_TARGET_PROGRAM=$<TARGET_FILE:tallyvane>"
    "TALLYVANE_EMULATOR=${emulator_words}")
endif()

# The same runs through this build and the build machine's: $TALLYVANE_LINUX
# names the latter when ctest starts.
tallyvane_python_tests(cross tests/cross)
