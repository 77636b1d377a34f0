# The release archive's test (tests/release/), for static builds
# (-DTALLYVANE_STATIC=ON, cmake/packaging.cmake): included by CMakeLists.txt.
if(NOT TALLYVANE_STATIC)
  return()
endif()
tallyvane_python_tests(release tests/release
  ENVIRONMENT TALLYVANE_PROCESSOR=${CMAKE_SYSTEM_PROCESSOR})
