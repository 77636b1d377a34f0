# Cross-compiles tallyvane.exe for 64-bit Windows with Debian's MinGW-w64
# (g++-mingw-w64-x86-64). The -posix compilers, because GoogleTest needs the
# POSIX thread model; linked statically, so that the program imports only
# KERNEL32 and msvcrt and runs from a bare folder. Tests run under Wine when
# it is installed.
#
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALLYVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALLYVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALLYVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALLYVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALLYVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows binaries through Wine's 64-bit loader.
find_program(TALLYVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TALLYVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TALLYVANE_WINE})
endif()
