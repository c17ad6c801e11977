# Helpers that give every target of the project the same shape.
#
# A library is a folder src/lib/<name> whose concept folders (memory, string, …)
# hold its sources; tests/, bench/ and fuzz/ beside them hold the test
# executable, the benchmarks and the fuzz targets of that library.

# Warnings and sanitizers for our own code only. Warnings are errors only
# when TK_WERROR is on, as in the builds CI makes: a compiler or build type
# nobody tried may warn where nothing is wrong, and that must not stop a
# user's build.
function(tk_own_code target)
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<BOOL:${TK_WERROR}>:-Werror>
    $<$<COMPILE_LANGUAGE:CXX>:-Wno-error=deprecated-declarations>
    # GCC 12 reports std::string concatenation inlined at -O3 as overlapping
    # memcpy (a known false positive of its -Wrestrict).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
  if(TK_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(TK_BUILD_FUZZ)
    # Libraries carry coverage instrumentation so the fuzzer sees inside them.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tk_library(<name> [LINKS lib…] [SYSTEM_LINKS lib…])
# Builds lib<name>.so from every .cpp below src/lib/<name> except tests/, bench/ and fuzz/.
function(tk_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;SYSTEM_LINKS" ${ARGN})
  # Folders are told apart below the library's own folder, so a checkout
  # under a folder named tests, bench or fuzz still builds.
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(^|/)(tests|bench|fuzz)/")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  if(NOT sources)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} SHARED ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/lib)
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_SYSTEM_LINKS})
  tk_own_code(${name})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
  # Tests, benchmarks and fuzz targets of this library.
  if(TK_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_include_directories(${name}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      # The shared main (src/testsupport); a library whose tests define their
      # own main keeps it, as the linker then takes none from tk_testmain.
      target_link_libraries(${name}_tests PRIVATE ${name} tk_testmain GTest::gtest GTest::gmock
                            Threads::Threads)
      tk_own_code(${name}_tests)
      target_compile_definitions(${name}_tests PRIVATE
        TK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
        TK_BINARY_DIR="${CMAKE_BINARY_DIR}")
      # The compiler's sanitizer runtime can take a dynamic TLS block of a
      # library loaded at run time (Mesa's drivers) for an old-style one and
      # read a bogus range when the leak check scans it at exit, which kills
      # the check; intercept_tls_get_addr=0 keeps it from tracking them.
      gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:allow_user_segv_handler=1:intercept_tls_get_addr=0;UBSAN_OPTIONS=print_stacktrace=1")
    endif()
  endif()
  if(TK_BUILD_BENCH AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/bench)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${bench_sources})
      get_filename_component(stem ${src} NAME_WE)
      add_executable(${name}_bench_${stem} ${src})
      target_link_libraries(${name}_bench_${stem} PRIVATE ${name} benchmark::benchmark_main)
      tk_own_code(${name}_bench_${stem})
    endforeach()
  endif()
  if(TK_BUILD_FUZZ AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(src ${fuzz_sources})
      get_filename_component(stem ${src} NAME_WE)
      add_executable(${name}_fuzz_${stem} ${src})
      target_link_options(${name}_fuzz_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${name}_fuzz_${stem} PRIVATE ${name})
      tk_own_code(${name}_fuzz_${stem})
    endforeach()
  endif()
endfunction()

# tk_program(<name> SOURCES … LINKS …)
function(tk_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  tk_own_code(${name})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN/../lib" INSTALL_RPATH "$ORIGIN/../lib")
endfunction()
