# The body of the Linux cross toolchains (cmake/aarch64-linux-gnu.cmake,
# cmake/s390x-linux-gnu.cmake), which set TALLYVANE_CROSS_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR and include this: Debian's cross compilers
# (g++-<triple>), the target's libraries from its sysroot /usr/<triple>
# (libc6-dev-<arch>-cross and friends), and ctest running the target's
# programs under qemu-user when it is installed.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TALLYVANE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TALLYVANE_CROSS_TRIPLE}-g++)

set(TALLYVANE_SYSROOT /usr/${TALLYVANE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${TALLYVANE_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the emulated program's dynamic loader and libraries come from the
# sysroot, not from the build machine's /lib.
find_program(TALLYVANE_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} NO_CMAKE_FIND_ROOT_PATH)
if(TALLYVANE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLYVANE_QEMU} -L ${TALLYVANE_SYSROOT})
endif()
