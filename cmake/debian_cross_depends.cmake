# Read by CPack (CPACK_PROJECT_CONFIG_FILE) for a cross build's Debian
# package. dpkg-shlibdeps learns of the target's C library only from
# Debian's cross package, whose shlibs file names the sysroot's version
# ("libc6:arm64 (>= 2.36)") instead of the oldest that has every symbol the
# program uses: the package would refuse systems that run the program well.
# The program needs the C library alone (checked here), so the dependency
# is worked out as dpkg-shlibdeps does from a symbols file: the newest
# GLIBC_ version among the program's dynamic symbols.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
execute_process(COMMAND ${CPACK_TALLYVANE_OBJDUMP} -p -T ${CPACK_TALLYVANE_PROGRAM}
  OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CPACK_TALLYVANE_OBJDUMP} cannot read ${CPACK_TALLYVANE_PROGRAM}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dynamic}")
if(NOT needed STREQUAL "NEEDED               libc.so.6")
  message(FATAL_ERROR "The program needs ${needed}: only libc.so.6 has its dependency here")
endif()
string(REGEX MATCHALL "\\(GLIBC_[0-9.]+\\)" versions "${dynamic}")
set(newest 0)
foreach(version ${versions})
  string(REGEX REPLACE "[()]|GLIBC_" "" version "${version}")
  if(version VERSION_GREATER newest)
    set(newest ${version})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
