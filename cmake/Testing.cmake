# tarvik_add_test(<name> SOURCES <files>... LIBS <libs>... [LABELS <labels>...] [ENV <k=v>...])
#
# One GoogleTest executable per subsystem; CTest runs each of its cases as a test of its own,
# named <name>.<Suite>.<Case>, so `ctest -R link_tests` runs the executable's cases and
# `ctest -R 'link_tests\.ReportChannel\.'` one suite. The cases are listed by the executable
# itself (--gtest_list_tests) when ctest starts, and listed again only after the executable
# changed. Every case gets the executable's labels and environment. Label "threaded" marks tests
# that the TSan pass runs; "gui" tests run offscreen, on one 1280 x 1024 screen
# (tests/offscreen_screen.json) like the end-to-end tests' X server. In the Windows build the
# executable runs under Wine (CMAKE_CROSSCOMPILING_EMULATOR, tests/windows/wine-run), listing
# its cases included.
include(GoogleTest)

function(tarvik_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main tarvik_warnings)
  set(env "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/offscreen_screen.json"
      ${ARG_ENV})
  # Listed when ctest starts rather than after linking: under Wine the listing needs the prefix,
  # which must not be made by several links at once. A first Wine start in a new prefix takes
  # a while.
  set(discovery_timeout 30)
  if(WIN32)
    set(discovery_timeout 300)
  endif()
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    EXTRA_ARGS --gtest_brief=1
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${discovery_timeout}
    NO_PRETTY_TYPES NO_PRETTY_VALUES
    TEST_LIST ${name}_CASES)
  # The cases' properties, set from a script of our own that CTest reads after the discovered
  # cases: the environment is a list, which the discovery's PROPERTIES would split apart.
  set(properties "LABELS [==[${ARG_LABELS}]==] ENVIRONMENT [==[${env}]==]")
  if(WIN32)
    # Under Wine, in the prefix tests/windows sets up once for the run.
    string(APPEND properties " FIXTURES_REQUIRED wine_prefix")
    set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${name})
  endif()
  set(properties_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_case_properties.cmake")
  file(CONFIGURE OUTPUT "${properties_script}" @ONLY CONTENT
    "if(${name}_CASES)\n  set_tests_properties(\${${name}_CASES} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_script}")
  if("threaded" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY TARVIK_THREADED_TESTS ${name})
  endif()
endfunction()

# The target the TSan pass builds: every test labelled "threaded" and nothing else.
function(tarvik_add_threaded_tests_target)
  get_property(tests GLOBAL PROPERTY TARVIK_THREADED_TESTS)
  add_custom_target(threaded_tests DEPENDS ${tests})
endfunction()
