# tarvik_pack_skin(<name> OUTPUT <zip path> [FIRMWARE <file>] [DEPENDS <targets>...])
#
# Adds target <name> that packs the skin folder xml/ (layouts and pictures) into the zip archive
# <zip path> with tools/skinpack. FIRMWARE adds that file as the entry
# "Tarvik_Diagnose_Firmware.bin"; DEPENDS names targets that must run first (for example the one
# that produces the firmware file). The archive is rebuilt when any file in xml/ or the firmware
# changes. Link it into a program with
#   tarvik_embed_resource(<exe> TYPE ZIPRES ID 116 FILE <zip path> DEPENDS <name>)
function(tarvik_pack_skin name)
  cmake_parse_arguments(ARG "" "OUTPUT;FIRMWARE" "DEPENDS" ${ARGN})
  if(NOT ARG_OUTPUT)
    message(FATAL_ERROR "tarvik_pack_skin(${name}) needs OUTPUT")
  endif()
  set(skin_folder "${PROJECT_SOURCE_DIR}/xml")
  # CONFIGURE_DEPENDS: a picture added to xml/ re-runs the glob, so it is packed and tracked.
  file(GLOB_RECURSE skin_files CONFIGURE_DEPENDS "${skin_folder}/*")
  set(extra_args "")
  set(extra_files "")
  if(ARG_FIRMWARE)
    list(APPEND extra_args --add Tarvik_Diagnose_Firmware.bin "${ARG_FIRMWARE}")
    list(APPEND extra_files "${ARG_FIRMWARE}")
  endif()
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND tarvik_skinpack "${skin_folder}" "${ARG_OUTPUT}" ${extra_args}
    DEPENDS tarvik_skinpack ${skin_files} ${extra_files}
    COMMENT "Packing the skin archive ${ARG_OUTPUT}"
    VERBATIM)
  add_custom_target(${name} DEPENDS "${ARG_OUTPUT}")
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
endfunction()
