# The Windows build: cross-compiled with cmake/mingw-w64-toolchain.cmake (cmake --preset windows,
# `make windows`).
#
# Its third-party libraries are the ones scripts/windows-third-party builds into
# TARVIK_WINDOWS_PREFIX. Its build-time tools run on the build machine, so they come from the
# Linux build in TARVIK_HOST_BUILD_DIR, which `make windows` builds first. Its tests run under
# Wine, in a prefix of the build's own (tests/windows/).
set(TARVIK_HOST_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "The Linux build whose build-time tools the Windows build runs")
set(TARVIK_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH
    "The Wine prefix the Windows tests run in")

# Static archives only: an import library found first (libz.dll.a beside libz.a) would make the
# executables depend on a DLL that Windows does not have. Set here, after the platform files that
# put .dll.a first.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
find_package(ZLIB REQUIRED)
find_package(libzip CONFIG REQUIRED)
# The project's targets link libzip under the name pkg-config gives it on Linux; here it is
# libzip's own CMake package.
add_library(PkgConfig::LIBZIP INTERFACE IMPORTED)
target_link_libraries(PkgConfig::LIBZIP INTERFACE libzip::zip)
# minizip's reader, under the name pkg-config gives it on Linux, headers in include/minizip/.
find_library(TARVIK_MINIZIP_LIBRARY minizip REQUIRED)
find_path(TARVIK_MINIZIP_INCLUDE_DIR unzip.h PATH_SUFFIXES minizip REQUIRED)
add_library(PkgConfig::MINIZIP INTERFACE IMPORTED)
target_include_directories(PkgConfig::MINIZIP INTERFACE "${TARVIK_MINIZIP_INCLUDE_DIR}")
target_link_libraries(PkgConfig::MINIZIP INTERFACE "${TARVIK_MINIZIP_LIBRARY}" ZLIB::ZLIB)
# expat, under the name pkg-config gives it on Linux: the static library, whose declarations
# must not ask for a DLL's imports (XML_STATIC).
find_library(TARVIK_EXPAT_LIBRARY expat REQUIRED)
find_path(TARVIK_EXPAT_INCLUDE_DIR expat.h REQUIRED)
add_library(PkgConfig::EXPAT INTERFACE IMPORTED)
target_include_directories(PkgConfig::EXPAT INTERFACE "${TARVIK_EXPAT_INCLUDE_DIR}")
target_compile_definitions(PkgConfig::EXPAT INTERFACE XML_STATIC)
target_link_libraries(PkgConfig::EXPAT INTERFACE "${TARVIK_EXPAT_LIBRARY}")

# nlohmann's JSON library is header-only: the Debian package's headers (nlohmann-json3-dev), seen
# through a folder of their own so that nothing else of the build machine's /usr/include reaches
# the Windows build.
set(tarvik_host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${tarvik_host_headers}")
file(CREATE_LINK /usr/include/nlohmann "${tarvik_host_headers}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${tarvik_host_headers}")

# The wide-character API throughout, and no min/max macros in the way of std::min.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

set(CMAKE_CROSSCOMPILING_EMULATOR
    "${PROJECT_SOURCE_DIR}/tests/windows/wine-run;${TARVIK_WINE_PREFIX}")

# Stands in for tools/: the skin archive packer and the stand-in firmware of the Linux build.
function(tarvik_import_host_tools)
  set(skinpack "${TARVIK_HOST_BUILD_DIR}/bin/tarvik_skinpack")
  if(NOT EXISTS "${skinpack}")
    message(FATAL_ERROR "No tarvik_skinpack in ${TARVIK_HOST_BUILD_DIR}: build the Linux "
                        "build's host tools first (make windows does)")
  endif()
  add_executable(tarvik_skinpack IMPORTED GLOBAL)
  set_target_properties(tarvik_skinpack PROPERTIES IMPORTED_LOCATION "${skinpack}")
  set(standin
      "${TARVIK_HOST_BUILD_DIR}/tools/standin_firmware/Tarvik_Diagnose_Firmware.standin.bin")
  if(NOT EXISTS "${standin}")
    message(FATAL_ERROR "No stand-in firmware in ${TARVIK_HOST_BUILD_DIR}: build the Linux "
                        "build's host tools first (make windows does)")
  endif()
  add_custom_target(tarvik_standin_firmware_file)
  set_property(GLOBAL PROPERTY TARVIK_STANDIN_FIRMWARE_FILE "${standin}")
endfunction()

# A console program: wmain with the command line in UTF-16 (-municode), the console subsystem,
# linked without symbols (-s: half the size; the release zip takes the file as it is), and checked
# like the tests for importing system DLLs only.
function(tarvik_windows_console_program target)
  target_link_options(${target} PRIVATE -municode -s)
  set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${target})
endfunction()

# A window program: wWinMain (-municode), the window subsystem (-mwindows: no console opens with
# it), otherwise as a console program.
function(tarvik_windows_window_program target)
  target_link_options(${target} PRIVATE -municode -mwindows -s)
  set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${target})
endfunction()
