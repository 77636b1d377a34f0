# The release archive's test (tests/release/), for static builds
# (-DTALLYVANE_STATIC=ON, cmake/packaging.cmake): included by CMakeLists.txt.
if(NOT TALLYVANE_STATIC)
  return()
endif()
set(archive_environment
  "TALLYVANE_BUILD_DIR=${CMAKE_BINARY_DIR}"
  "TALLYVANE_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR}"
  "TALLYVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "TALLYVANE_MAKE_SAMPLE_LOG=${TALLYVANE_RUN_make_sample_log}"
  "PYTHONPATH=${CMAKE_SOURCE_DIR}/tests:${CMAKE_SOURCE_DIR}/tests/e2e"
  "PYTHONDONTWRITEBYTECODE=1")
# qemu-user alone, without the target's libraries: only a static program
# starts so.
if(CMAKE_CROSSCOMPILING AND TALLYVANE_QEMU)
  list(APPEND archive_environment "TALLYVANE_EMULATOR=${TALLYVANE_QEMU}")
endif()
add_test(NAME release.test_release_archive
  COMMAND ${TALLYVANE_PYTHON} -m unittest -v test_release_archive
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/release)
set_tests_properties(release.test_release_archive PROPERTIES
  TIMEOUT 600 ENVIRONMENT "${archive_environment}")
