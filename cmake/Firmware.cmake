# Which diagnose firmware an archive may carry.
#
# tarvik_product_firmware(<file_var> <target_var>)
#   For the product's archive. Sets <file_var> to a checked copy of TARVIK_DIAGNOSE_FIRMWARE and
#   <target_var> to the target that makes it (depend on it), or both to "" when no firmware was
#   given; the archive then has no firmware entry. A stand-in is refused at configuration and
#   again when the copy is made.
#
# tarvik_standin_firmware(<file_var> <target_var>)
#   For the tests' and the simulated program's archives only: the deterministic stand-in
#   (tools/standin_firmware) and the target that writes it.
#
# Either pair goes to the packer as
#   tarvik_pack_skin(<name> OUTPUT <zip> FIRMWARE ${file} DEPENDS ${target})
# (for the product only when the file is not empty).
include(${CMAKE_CURRENT_LIST_DIR}/FirmwareCheck.cmake)
set(TARVIK_VERIFY_FIRMWARE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/VerifyProductFirmware.cmake")

function(tarvik_product_firmware file_var target_var)
  if(TARVIK_DIAGNOSE_FIRMWARE STREQUAL "")
    message(WARNING
      "TARVIK_DIAGNOSE_FIRMWARE is not set: tarvik-diagnose is built without the diagnose "
      "firmware. It still fetches reports from adapters that already run diagnose firmware "
      "1.1.0, but cannot install it: on any other adapter the upgrade ends with \"Open Firmware "
      "File Fail!\" and the adapter is left untouched, and --version says \"diagnose firmware: "
      "none\". Give the maker's file with -DTARVIK_DIAGNOSE_FIRMWARE=/path/to/"
      "Tarvik_Diagnose_Firmware.bin.")
    set(${file_var} "" PARENT_SCOPE)
    set(${target_var} "" PARENT_SCOPE)
    return()
  endif()
  tarvik_refuse_standin_firmware("${TARVIK_DIAGNOSE_FIRMWARE}")
  set(checked "${CMAKE_BINARY_DIR}/firmware/Tarvik_Diagnose_Firmware.bin")
  if(NOT TARGET tarvik_product_firmware_file)
    add_custom_command(
      OUTPUT "${checked}"
      COMMAND ${CMAKE_COMMAND} "-DIN=${TARVIK_DIAGNOSE_FIRMWARE}" "-DOUT=${checked}"
              -P "${TARVIK_VERIFY_FIRMWARE_SCRIPT}"
      DEPENDS "${TARVIK_DIAGNOSE_FIRMWARE}" "${TARVIK_VERIFY_FIRMWARE_SCRIPT}"
      COMMENT "Checking the diagnose firmware"
      VERBATIM)
    add_custom_target(tarvik_product_firmware_file DEPENDS "${checked}")
  endif()
  set(${file_var} "${checked}" PARENT_SCOPE)
  set(${target_var} tarvik_product_firmware_file PARENT_SCOPE)
endfunction()

function(tarvik_standin_firmware file_var target_var)
  get_property(standin GLOBAL PROPERTY TARVIK_STANDIN_FIRMWARE_FILE)
  if(NOT standin)
    message(FATAL_ERROR "tarvik_standin_firmware() called before tools/ was added")
  endif()
  set(${file_var} "${standin}" PARENT_SCOPE)
  set(${target_var} tarvik_standin_firmware_file PARENT_SCOPE)
endfunction()
