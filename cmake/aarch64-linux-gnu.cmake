# Cross-compiles Tallyvane for 64-bit ARM Linux (where plain char is
# unsigned) with Debian's g++-aarch64-linux-gnu; ctest runs the programs
# under qemu-aarch64 (qemu-user).
#
#   cmake -S . -B build/aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TALLYVANE_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux_cross.cmake)
