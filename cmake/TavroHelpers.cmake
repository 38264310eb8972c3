# One library per source directory, built from every .cpp file in it, so that a new file needs
# no edit of a shared list.
function(tavro_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  foreach(_ex IN LISTS ARG_EXCLUDE)
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One GoogleTest program per test directory; every test in it carries the given CTest label.
# SLOW names (as a GoogleTest filter) the tests of the directory that start whole programs again
# and again; they get SLOW_TIMEOUT seconds instead of the preset's time-out.
function(tavro_test_dir name dir label)
  cmake_parse_arguments(ARG "" "SLOW;SLOW_TIMEOUT" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  # Tests of one system's twin end in _posix_test.cpp or _win32_test.cpp.
  if(WIN32)
    list(FILTER _srcs EXCLUDE REGEX "_posix_test\\.cpp$")
  else()
    list(FILTER _srcs EXCLUDE REGEX "_win32_test\\.cpp$")
  endif()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tavro_test_support GTest::gmock GTest::gtest_main)
  # Listing the tests of a Windows program under Wine can take seconds on a busy machine.
  if(ARG_SLOW)
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "-${ARG_SLOW}"
      PROPERTIES LABELS ${label}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      TEST_FILTER "${ARG_SLOW}"
      PROPERTIES LABELS ${label} TIMEOUT ${ARG_SLOW_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS ${label}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

# Fails the configure when any of the given targets reaches Qt through its link closure: the
# portable core must build where Qt is not installed, and a front end's toolkit must not creep
# into it through a convenient dependency.
function(tavro_require_no_qt)
  set(_seen)
  set(_queue ${ARGN})
  while(_queue)
    list(POP_FRONT _queue _item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
    if(_item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    if(_item MATCHES "^Qt[0-9]*::|(^|[/\\\\])(lib)?Qt[0-9]")
      message(FATAL_ERROR "${_item} is linked into the portable core (${ARGN}); only the front ends may use Qt")
    endif()
    if(TARGET ${_item})
      get_target_property(_type ${_item} TYPE)
      get_target_property(_deps ${_item} INTERFACE_LINK_LIBRARIES)
      if(_deps)
        list(APPEND _queue ${_deps})
      endif()
      if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_deps ${_item} LINK_LIBRARIES)
        if(_deps)
          list(APPEND _queue ${_deps})
        endif()
      endif()
    endif()
  endwhile()
endfunction()
