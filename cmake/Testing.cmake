# tarvik_add_test(<name> SOURCES <files>... LIBS <libs>... [LABELS <labels>...] [ENV <k=v>...])
#
# One GoogleTest executable per subsystem, registered with CTest as a single test named <name>.
# Label "threaded" marks tests that the TSan pass runs; "gui" tests run offscreen, on one
# 1280 x 1024 screen (tests/offscreen_screen.json) like the end-to-end tests' X server. In the
# Windows build the executable runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR).
function(tarvik_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main tarvik_warnings)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(env "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen_screen.json"
      ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env}")
  if("threaded" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY TARVIK_THREADED_TESTS ${name})
  endif()
  if(WIN32)
    # Under Wine, in the prefix tests/windows sets up once for the run.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${name})
  endif()
endfunction()

# The target the TSan pass builds: every test labelled "threaded" and nothing else.
function(tarvik_add_threaded_tests_target)
  get_property(tests GLOBAL PROPERTY TARVIK_THREADED_TESTS)
  add_custom_target(threaded_tests DEPENDS ${tests})
endfunction()
