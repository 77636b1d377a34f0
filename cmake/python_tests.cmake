# The Python tests, included by CMakeLists.txt and cmake/windows_tests.cmake.
# Each test_*.py script of a folder becomes one CTest test, KIND.NAME, run by
# Debian's python3 in that folder (it has python3-pyte and python3-dbfread),
# with the same environment for every kind:
#
#   TALLYVANE                  the program the harness runs
#   TALLYVANE_MAKE_SAMPLE_LOG  the fictional user-log generator
#   TALLYVANE_SOURCE_DIR       this source tree
#   TALLYVANE_BUILD_DIR        this build
#   PYTHONPATH                 the harness (tests/) and the modules the e2e and
#                              screen tests share with the others
#
#   tallyvane_python_tests(KIND FOLDER [TESTS NAME...] [EXCLUDE NAME...]
#                          [PROGRAM FILE] [MAKE_SAMPLE_LOG FILE]
#                          [TIMEOUT SECONDS] [COST COST] [ENVIRONMENT VAR=VALUE...])
#
# TESTS names unittest modules or classes in FOLDER instead of every script,
# EXCLUDE scripts to leave out; ENVIRONMENT adds to the environment, after
# what a build gives every test in TALLYVANE_PYTHON_TEST_ENVIRONMENT (a cross
# build: cmake/cross_tests.cmake).
# PROGRAM and MAKE_SAMPLE_LOG default to the programs as this build's tests
# start them (TALLYVANE_RUN_tallyvane and TALLYVANE_RUN_make_sample_log, set by
# CMakeLists.txt), TIMEOUT to 600 s.
find_program(TALLYVANE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT TALLYVANE_PYTHON)
  find_program(TALLYVANE_PYTHON python3 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
endif()

function(tallyvane_python_tests kind folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PROGRAM;MAKE_SAMPLE_LOG;TIMEOUT;COST"
    "TESTS;EXCLUDE;ENVIRONMENT")
  if(NOT arg_PROGRAM)
    set(arg_PROGRAM ${TALLYVANE_RUN_tallyvane})
  endif()
  if(NOT arg_MAKE_SAMPLE_LOG)
    set(arg_MAKE_SAMPLE_LOG ${TALLYVANE_RUN_make_sample_log})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 600)
  endif()
  set(directory ${CMAKE_SOURCE_DIR}/${folder})
  set(names ${arg_TESTS})
  if(NOT names)
    file(GLOB scripts CONFIGURE_DEPENDS ${directory}/test_*.py)
    foreach(script ${scripts})
      get_filename_component(name ${script} NAME_WE)
      list(APPEND names ${name})
    endforeach()
  endif()
  if(arg_EXCLUDE)
    list(REMOVE_ITEM names ${arg_EXCLUDE})
  endif()
  set(tests ${CMAKE_SOURCE_DIR}/tests)
  set(environment
    TALLYVANE=${arg_PROGRAM}
    TALLYVANE_MAKE_SAMPLE_LOG=${arg_MAKE_SAMPLE_LOG}
    TALLYVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR}
    TALLYVANE_BUILD_DIR=${CMAKE_BINARY_DIR}
    PYTHONPATH=${tests}:${tests}/e2e:${tests}/screen
    PYTHONDONTWRITEBYTECODE=1
    ${TALLYVANE_PYTHON_TEST_ENVIRONMENT}
    ${arg_ENVIRONMENT})
  foreach(name ${names})
    add_test(NAME ${kind}.${name}
      COMMAND ${TALLYVANE_PYTHON} -m unittest -v ${name}
      WORKING_DIRECTORY ${directory})
    set_tests_properties(${kind}.${name} PROPERTIES
      TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${environment}")
    if(arg_COST)
      set_tests_properties(${kind}.${name} PROPERTIES COST ${arg_COST})
    endif()
  endforeach()
endfunction()
