# tarvik_install_program(<target> MANPAGE <page.N.in>)
#
# Installs the program into bin/ and its manual page, filled in with @PROJECT_VERSION@ and
# @TARVIK_RELEASE_DATE@ and compressed as Debian wants it (gzip -9n, no time stamp), into
# share/man/manN/. Everything installed goes into the package as well (packaging/), so adding a
# program to the package is one call of this.
include(GNUInstallDirs)

# The release date, for the manual pages, the metainfo and the package's changelog: the time
# SOURCE_DATE_EPOCH gives when the builder sets it, else the last commit's, so that the same
# sources give the same files.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(
    COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    OUTPUT_VARIABLE tarvik_commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(tarvik_commit_time)
    set(ENV{SOURCE_DATE_EPOCH} "${tarvik_commit_time}")
  endif()
endif()
string(TIMESTAMP TARVIK_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TARVIK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

function(tarvik_install_program target)
  cmake_parse_arguments(ARG "" "MANPAGE" "" ${ARGN})
  if(NOT ARG_MANPAGE)
    message(FATAL_ERROR "tarvik_install_program(${target}) needs MANPAGE")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

  get_filename_component(page "${ARG_MANPAGE}" NAME)
  string(REGEX REPLACE "\\.in$" "" page "${page}")
  string(REGEX MATCH "[1-9]$" section "${page}")
  set(filled "${PROJECT_BINARY_DIR}/man/${page}")
  configure_file("${ARG_MANPAGE}" "${filled}" @ONLY)
  add_custom_command(
    OUTPUT "${filled}.gz"
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh "${filled}" "${filled}.gz"
    DEPENDS "${filled}"
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  add_custom_target(${target}_manpage ALL DEPENDS "${filled}.gz")
  install(FILES "${filled}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man${section}")
endfunction()
