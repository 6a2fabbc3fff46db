# Helpers shared by every folder's CMakeLists.txt.

# velk_add_library(name SOURCES ... [DEPS ...] [PKG ...])
# One static library per layer; headers are included from the repository root
# ("ui/async/task_runner.h"). DEPS are other targets, PKG pkg-config imported targets.
function(velk_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# velk_test_environment(out)
# The environment every test runs in, so that `ctest` by hand runs a test as scripts/test does:
# the source folder and, in a sanitizer build, the sanitizers' options and leak suppressions.
function(velk_test_environment out)
  set(environment "VELK_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(VELK_SANITIZE)
    list(APPEND environment
         "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
         "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
         "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

# velk_add_test(name SOURCES ... DEPS ... LABELS unit|widget|golden|integration|media)
# A GoogleTest program whose cases are registered with CTest one by one.
function(velk_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60)

  velk_test_environment(environment)
  # gtest_discover_tests flattens list-valued properties (two labels become a label and a stray
  # property), so the labels and the environment are set by a script of our own that CTest reads
  # after the discovered tests.
  set(properties "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(CONFIGURE OUTPUT "${properties}" CONTENT
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${ARG_LABELS}]==] ENVIRONMENT [==[${environment}]==])\nendif()\n"
       @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
endfunction()

# velk_add_layer(name [FLAT] [DEPS ...])
# A layer's library made of every .cpp below the current folder (only those in the folder itself
# with FLAT); header-only while it has none.
# Layers named in DEPS that do not exist yet are left out, so a layer can name all it will use.
function(velk_add_layer name)
  cmake_parse_arguments(ARG "FLAT" "" "DEPS" ${ARGN})
  set(deps)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^velk_")
      list(APPEND deps ${dep})
    endif()
  endforeach()
  set(ARG_DEPS ${deps})
  if(ARG_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELK_LAYER_TARGETS ${name})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()
