# cmake -DIN=<firmware> -DOUT=<checked copy> -P VerifyProductFirmware.cmake
#
# The build step between TARVIK_DIAGNOSE_FIRMWARE and the product's archive: copies the file only
# when it is not the stand-in, so a file swapped after configuration is caught as well.
include(${CMAKE_CURRENT_LIST_DIR}/FirmwareCheck.cmake)
if(NOT DEFINED IN OR NOT DEFINED OUT)
  message(FATAL_ERROR "usage: cmake -DIN=<firmware> -DOUT=<copy> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
tarvik_refuse_standin_firmware("${IN}")
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(COPY_FILE "${IN}" "${OUT}")
