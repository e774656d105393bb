# Helpers shared by every module folder.

# lumen_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program per module; each test gets a fresh, empty registry of its own.
function(lumen_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    LUMEN_CORPUS_DIR="${LUMEN_CORPUS_DIR}"
    LUMEN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    LUMEN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LUMEN_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp")
endfunction()

# lumen_com_server(<target> SOURCES <files...> LIBS <targets...> [NO_REGISTER])
# An in-process COM server: a shared library exporting the four Dll* entry points, registered into
# the build tree's registry after every build unless NO_REGISTER is given.
function(lumen_com_server target)
  cmake_parse_arguments(S "NO_REGISTER" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${S_SOURCES})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${S_LIBS})
  if(NOT S_NO_REGISTER)
    add_dependencies(${target} regsvr)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E env --unset=LUMEN_REGISTRY_ROOT $<TARGET_FILE:regsvr> /s $<TARGET_FILE:${target}>
      COMMENT "Registering ${target}")
  endif()
endfunction()
