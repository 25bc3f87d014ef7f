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

# Debug information for every object (-g), kept out of the shipped executables: each program's
# is split into a file of its own beside it (tarvik_windows_debug_file), so that a crash address
# from a user's machine can be turned into a function.
add_compile_options(-g)

# Who makes the programs and the copyright line, for their version information and the
# installer (the same words as packaging/copyright, which the Debian package carries).
set(TARVIK_PUBLISHER "The Tarvik diagnose tool's authors")
set(TARVIK_COPYRIGHT "Copyright 2026 The Tarvik diagnose tool's authors")
set(TARVIK_PRODUCT_NAME "Tarvik Manager")

# The programs' icon: the desktop entry's picture drawn at every size Windows asks for (16 to 48
# for lists, menus and the task bar, up to 256 for Explorer's large views), 256 stored as PNG.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(ICOTOOL icotool REQUIRED)
set(TARVIK_WINDOWS_ICON "${CMAKE_BINARY_DIR}/generated/windows/tarvik-diagnose.ico")
set(icon_svg "${PROJECT_SOURCE_DIR}/packaging/com.tarvik.Diagnose.svg")
set(icon_commands "")
set(icon_pictures "")
foreach(size IN ITEMS 16 20 24 32 40 48 64 96 128 256)
  set(picture "${CMAKE_BINARY_DIR}/generated/windows/icon-${size}.png")
  list(APPEND icon_commands
    COMMAND "${RSVG_CONVERT}" --width ${size} --height ${size} --output "${picture}" "${icon_svg}")
  if(size EQUAL 256)
    list(APPEND icon_pictures "--raw=${picture}")
  else()
    list(APPEND icon_pictures "${picture}")
  endif()
endforeach()
add_custom_command(OUTPUT "${TARVIK_WINDOWS_ICON}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/generated/windows"
  ${icon_commands}
  COMMAND "${ICOTOOL}" --create --output "${TARVIK_WINDOWS_ICON}" ${icon_pictures}
  DEPENDS "${icon_svg}"
  COMMENT "Drawing the programs' icon"
  VERBATIM)
add_custom_target(windows_program_icon DEPENDS "${TARVIK_WINDOWS_ICON}")

# tarvik_windows_program_resources(<target> <description>)
#
# The program's icon, its version information (the project's version; <description> is what
# Explorer shows as the file's description) and its application manifest
# (packaging/windows/program.rc.in and program.manifest.in).
function(tarvik_windows_program_resources target description)
  set(TARVIK_RC_NAME "${target}")
  set(TARVIK_RC_FILE "${target}.exe")
  set(TARVIK_RC_DESCRIPTION "${description}")
  set(TARVIK_RC_ICON "${TARVIK_WINDOWS_ICON}")
  set(version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(TARVIK_RC_VERSION_DOTS "${version}")
  string(REPLACE "." "," TARVIK_RC_VERSION_COMMAS "${version}")
  set(out "${CMAKE_BINARY_DIR}/generated/windows")
  set(TARVIK_RC_MANIFEST "${out}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in"
                 "${TARVIK_RC_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in" "${out}/${target}.rc"
                 @ONLY)
  set_source_files_properties("${out}/${target}.rc" PROPERTIES
    OBJECT_DEPENDS "${TARVIK_WINDOWS_ICON};${TARVIK_RC_MANIFEST}")
  target_sources(${target} PRIVATE "${out}/${target}.rc")
  add_dependencies(${target} windows_program_icon)
endfunction()

# The executable is linked with its debug information, which is then moved into <name>.debug
# beside it; the executable keeps no symbols (half the size) and a link to that file
# (.gnu_debuglink), by which gdb and addr2line find it.
find_program(TARVIK_MINGW_OBJCOPY ${TARVIK_MINGW_TARGET}-objcopy REQUIRED)
function(tarvik_windows_debug_file target)
  set(debug "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.debug")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${TARVIK_MINGW_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:${target}>" "${debug}"
    COMMAND "${TARVIK_MINGW_OBJCOPY}" --strip-all "--add-gnu-debuglink=${debug}"
            "$<TARGET_FILE:${target}>"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()

# A console program: wmain with the command line in UTF-16 (-municode), the console subsystem,
# its debug information in a file of its own, and checked like the tests for importing system
# DLLs only.
function(tarvik_windows_console_program target)
  target_link_options(${target} PRIVATE -municode)
  tarvik_windows_debug_file(${target})
  set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${target})
endfunction()

# A window program: wWinMain (-municode), the window subsystem (-mwindows: no console opens with
# it), otherwise as a console program.
function(tarvik_windows_window_program target)
  target_link_options(${target} PRIVATE -municode -mwindows)
  tarvik_windows_debug_file(${target})
  set_property(GLOBAL APPEND PROPERTY TARVIK_WINDOWS_EXECUTABLES ${target})
endfunction()
