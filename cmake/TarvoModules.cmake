# The compiler settings of the project, linked PRIVATE. tarvo_warnings: the warnings, for
# everything built here. tarvo_build_settings: the warnings and Qt's string defines, so that no
# text crosses between bytes and QString without a stated encoding; every library, program,
# benchmark and fuzz target is built with it. The tests take the warnings only: they still
# write their texts as ASCII literals.
add_library(tarvo_warnings INTERFACE)
target_compile_options(tarvo_warnings INTERFACE -Wall -Wextra)
add_library(tarvo_build_settings INTERFACE)
target_link_libraries(tarvo_build_settings INTERFACE tarvo_warnings)
target_compile_definitions(tarvo_build_settings INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# One static library per source folder, so that each layer builds and is tested on its own.
# A folder without sources is a mistake (a layer left empty), not something to paper over.
function(tarvo_add_module target folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  if(NOT sources)
    message(FATAL_ERROR "src/${folder} has no sources for ${target}")
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LINK} PRIVATE tarvo_build_settings)
  target_compile_definitions(${target} PUBLIC TARVO_VERSION_TEXT="${TARVO_VERSION_TEXT}")
endfunction()

# One test program per test folder (all *.cpp in it), registered with CTest test by test.
function(tarvo_add_test_dir folder)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/tests/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(target test_${name})
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock tarvo_testmain tarvo_warnings)
  target_compile_definitions(${target} PRIVATE
    TARVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TARVO_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/xdg-runtime;TARVO_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
