# Writes OUTPUT from TEMPLATE with the bytes of INPUT (the USB ID database) as a C array.
# Run as a script: cmake -DINPUT=... -DTEMPLATE=... -DOUTPUT=... -P EmbedUsbIds.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# A line break every 16 bytes keeps the generated file readable (CMake's expressions have no
# counted repetition, hence the repeated pattern).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n" USB_IDS_BYTES "${bytes}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
