# Helpers that give every target of ours the same warnings, include root and sanitizer flags.

set(SF_SOURCE_ROOT "${PROJECT_SOURCE_DIR}")

function(sf_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wno-missing-field-initializers)
  if(EMSCRIPTEN)
    # Threads (a -pthread link refuses objects without atomics) and exceptions, which emscripten
    # leaves off by default: the bake and the loaders catch them.
    target_compile_options(${target} PRIVATE -pthread -fexceptions)
    # After the warnings above: EM_ASM's $0 arguments, and libc++ 13's coroutine types, which live under std::experimental
    # (see routine.h), are the toolchain's own way; its warnings about them say nothing to us.
    target_compile_options(${target} PRIVATE -Wno-dollar-in-identifier-extension -Wno-deprecated-experimental-coroutine)
    target_link_options(${target} PRIVATE -pthread -fexceptions)
  endif()
  if(SF_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 at -O3 reports overlapping copies inside std::string's operator+ that cannot happen
  # (GCC bug 105329); the warning stays on for other compilers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(SF_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  # The fuzzers steer by coverage, so the code they reach must carry the coverage counters too.
  if(SF_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# A folder's web_<name>.cpp is the browser build's version of its <name>.cpp (or a file of its
# own, without a native twin): the browser build takes it in place of the native one, the native
# build leaves it out.
function(sf_pick_web_sources list_var)
  set(picked)
  set(all ${${list_var}})
  foreach(source ${all})
    get_filename_component(dir "${source}" DIRECTORY)
    get_filename_component(name "${source}" NAME)
    if(name MATCHES "^web_")
      if(EMSCRIPTEN)
        list(APPEND picked "${source}")
      endif()
    elseif(EMSCRIPTEN AND EXISTS "${dir}/web_${name}")
      # replaced by its web twin
    else()
      list(APPEND picked "${source}")
    endif()
  endforeach()
  set(${list_var} ${picked} PARENT_SCOPE)
endfunction()

# sf_library(NAME DIR <folder> DEPS <targets...>): one static library from every .cpp in a folder.
function(sf_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
  sf_pick_web_sources(sources)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${SF_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  sf_target_defaults(${name})
  if(SF_SANITIZE)
    target_link_options(${name} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# sf_test(NAME DIR <folder> DEPS <targets...>): one GoogleTest executable per test folder.
function(sf_test name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} sf_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  sf_target_defaults(${name})
  # Values print as raw bytes (pointers among them) unless a test names its cases, so CTest
  # names carry the case index instead: stable between builds and selectable by name.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "ALSOFT_DRIVERS=null")
endfunction()
