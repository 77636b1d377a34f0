# The tests of the Windows build, run under Wine (CMAKE_CROSSCOMPILING_EMULATOR,
# set by cmake/mingw-w64-x86_64.cmake). Included by CMakeLists.txt.
#
include(cmake/googletest_from_source.cmake)
include(GoogleTest)

# The test binary sees the build machine's folders through Wine's drive Z:.
set(TALLYVANE_WINDOWS_SOURCE_DIR "Z:${CMAKE_SOURCE_DIR}" CACHE STRING
  "The source folder as the Windows test binary names it")
set(TALLYVANE_WINDOWS_BINARY_DIR "Z:${CMAKE_BINARY_DIR}" CACHE STRING
  "The build folder as the Windows test binary names it")

# The portable tests and the Windows layer's own, as CMakeLists.txt lists
# them (with the Windows tests' main); not the POSIX layer's.
add_executable(unit_tests ${TALLYVANE_UNIT_TESTS} tests/support/allocation_counter.cpp)
target_include_directories(unit_tests PRIVATE tests/support)
target_link_libraries(unit_tests PRIVATE tallyvane_core gtest)
target_compile_definitions(unit_tests PRIVATE
  TALLYVANE_SOURCE_DIR="${TALLYVANE_WINDOWS_SOURCE_DIR}"
  TALLYVANE_MAKE_TEMPLATE="${TALLYVANE_WINDOWS_BINARY_DIR}/make_template.exe")
add_dependencies(unit_tests make_template)
# The generator's field table, which a test compares with doc/table.md, goes
# out with that file's line ends, not the C library's CR LF.
target_sources(make_template PRIVATE tools/binary_stdout_windows.cpp)
# Listed when ctest runs, so that building needs no Wine. Left out: the
# crashing tests, which CrashExit.EndsWithTheCrashCode runs itself, and the
# two counting tests past 2^31 records, whose sparse logs of 1 TiB and more
# MinGW's std::filesystem::resize_file cannot make
# (WindowsFilesTest.SizesBeyondThirtyTwoBitsOfRecords makes one through the
# Win32 calls and reads its size).
# Each test ends within two minutes: a Wine that hangs fails the test
# instead of holding CI up.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  TEST_FILTER "-*.DISABLED_*:CountUsersTest.CountsPast31And32BitsUpToWhatTheHeaderStates:CountUsersTest.RefusesALogOfMoreRecordsThanTheHeaderStates"
  PROPERTIES TIMEOUT 120)

# The end-to-end and screen tests run the Windows program through the same
# Python harness as the Linux build's, by way of a wrapper that execs Wine,
# so that the harness's signals reach the program itself.
include(cmake/python_tests.cmake)
foreach(program tallyvane make_sample_log)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/wine-${program}
    CONTENT "#!/bin/sh\nexec '${CMAKE_CROSSCOMPILING_EMULATOR}' '$<TARGET_FILE:${program}>' \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)
endforeach()
# TALLYVANE_LINUX, when set, names the Linux build to compare with.
tallyvane_python_tests(wine tests/wine TIMEOUT 300
  PROGRAM ${CMAKE_BINARY_DIR}/wine-tallyvane MAKE_SAMPLE_LOG ${CMAKE_BINARY_DIR}/wine-make_sample_log)
# What the ZIP holds, made from this build.
tallyvane_python_tests(tools tests/e2e/tools TESTS test_package.WindowsZip)
