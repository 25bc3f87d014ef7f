# The stand-in diagnose firmware's marker, the first 16 bytes of every stand-in: "TARVIK_STANDIN_1"
# (the same bytes as kStandInMarker in src/firmware/standin_marker.h).
set(TARVIK_STANDIN_MARKER_HEX "54415256494b5f5354414e44494e5f31")

# tarvik_refuse_standin_firmware(<file>)
#
# Stops configuration or the build step with an error when <file> is missing, empty or starts
# with the stand-in marker: only the adapter maker's file may go into the product.
function(tarvik_refuse_standin_firmware file)
  if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
    message(FATAL_ERROR "Diagnose firmware '${file}' does not exist or is no file")
  endif()
  file(SIZE "${file}" size)
  if(size EQUAL 0)
    message(FATAL_ERROR "Diagnose firmware '${file}' is empty")
  endif()
  string(LENGTH "${TARVIK_STANDIN_MARKER_HEX}" marker_digits)
  math(EXPR marker_bytes "${marker_digits} / 2")
  file(READ "${file}" head LIMIT ${marker_bytes} HEX)
  string(TOLOWER "${head}" head)
  if(head STREQUAL TARVIK_STANDIN_MARKER_HEX)
    message(FATAL_ERROR "Diagnose firmware '${file}' is the test stand-in, not the maker's "
                        "firmware; it must never reach a real adapter")
  endif()
endfunction()
