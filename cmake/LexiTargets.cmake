# Shared settings for every target of the project.

# Warnings and sanitizers come from INTERFACE targets, never from global flags,
# so that the generators in tools/ can build without sanitizers.
add_library(lexi_warnings INTERFACE)
target_compile_options(lexi_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# LEXI_SANITIZE=ON: address and undefined-behaviour checks;
# LEXI_SANITIZE=thread: data-race checks (the count's workers).
add_library(lexi_sanitize INTERFACE)
if(LEXI_SANITIZE STREQUAL "thread")
  target_compile_options(lexi_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer -O1 -g1)
  target_link_options(lexi_sanitize INTERFACE -fsanitize=thread)
elseif(LEXI_SANITIZE)
  target_compile_options(lexi_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -O0 -g1)
  # Executables are linked at a fixed address: a position-independent
  # test binary spends half its start-up applying millions of relocations
  # (ASan's globals), and ctest starts one process per test. The program
  # built for users (no sanitizers) stays position-independent.
  target_link_options(lexi_sanitize INTERFACE -fsanitize=address,undefined
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

# lexi_core_library(NAME DIR [DEPS ...])
# A Qt-free library made of every .cpp directly in DIR.
function(lexi_core_library name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_library(${name} STATIC ${srcs} ${hdrs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN} lexi_sanitize PRIVATE lexi_warnings)
  # The core must never see Qt: refuse the build if a Qt target sneaks in.
  set_property(TARGET ${name} PROPERTY LEXI_CORE TRUE)
endfunction()

# lexi_test_binary(NAME GLOB_DIR [DEPS ...])
# One GoogleTest binary from every *_test.cpp in GLOB_DIR; each test is
# registered with ctest.
function(lexi_test_binary name dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} lexi_test_support GTest::gtest GTest::gmock GTest::gtest_main
                        lexi_sanitize lexi_warnings)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()
