# gtest_discover_tests passes its PROPERTIES on as one flat list, so an
# ENVIRONMENT of several variables reaches the tests as its first variable
# only (the others are read as property names). This wrapper keeps the
# ENVIRONMENT entries (the items after ENVIRONMENT that hold a '=') out of
# that list and sets them, one list entry per variable, on every test the
# discovery found, from a file ctest reads after the discovered tests.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_LIST" "PROPERTIES")
  set(list_name ${target}_TESTS)
  if(arg_TEST_LIST)
    set(list_name ${arg_TEST_LIST})
  endif()
  set(properties)
  set(environment)
  set(in_environment FALSE)
  foreach(item IN LISTS arg_PROPERTIES)
    if(item STREQUAL "ENVIRONMENT")
      set(in_environment TRUE)
    elseif(in_environment AND item MATCHES "=")
      list(APPEND environment "${item}")
    else()
      set(in_environment FALSE)
      list(APPEND properties "${item}")
    endif()
  endforeach()
  if(properties)
    _gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS} TEST_LIST ${list_name} PROPERTIES ${properties})
  else()
    _gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS} TEST_LIST ${list_name})
  endif()
  if(environment)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
    file(WRITE ${file} "if(DEFINED ${list_name})\n"
                       "  set_tests_properties(\${${list_name}} PROPERTIES ENVIRONMENT \"${environment}\")\n"
                       "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  endif()
endfunction()
