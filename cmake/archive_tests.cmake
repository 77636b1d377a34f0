# The release archive's test (tests/release/), for static builds
# (-DTALLYVANE_STATIC=ON, cmake/packaging.cmake): included by CMakeLists.txt.
if(NOT TALLYVANE_STATIC)
  return()
endif()
set(archive_environment TALLYVANE_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR})
# qemu-user alone, without the target's libraries: only a static program
# starts so.
if(CMAKE_CROSSCOMPILING AND TALLYVANE_QEMU)
  list(APPEND archive_environment TALLYVANE_EMULATOR=${TALLYVANE_QEMU})
endif()
tallyvane_python_tests(release tests/release ENVIRONMENT ${archive_environment})
