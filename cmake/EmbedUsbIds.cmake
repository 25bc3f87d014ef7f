# Writes OUTPUT from TEMPLATE with the bytes of INPUT (the USB ID database) as a C array.
# Run as a script: cmake -DINPUT=... -DTEMPLATE=... -DOUTPUT=... -P EmbedUsbIds.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Line breaks every 32 bytes keep the generated file readable by editors and compilers.
string(REGEX REPLACE "((0x..,){32})" "\\1\n" USB_IDS_BYTES "${bytes}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
