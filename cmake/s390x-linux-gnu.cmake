# Cross-compiles Tallyvane for IBM Z Linux, a big-endian machine, with
# Debian's g++-s390x-linux-gnu; ctest runs the programs under qemu-s390x
# (qemu-user).
#
#   cmake -S . -B build/s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TALLYVANE_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
