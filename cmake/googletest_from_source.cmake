# GoogleTest built for the target from the sources Debian's googletest
# package ships, for the cross builds (cmake/windows_tests.cmake,
# cmake/cross_tests.cmake): the packaged libraries are for the build
# machine. Gives the targets gtest and gtest_main.
set(TALLYVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${TALLYVANE_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL)
# GoogleTest is not ours to keep warning-free.
set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS -w)
