# tarvik_embed_resource(<target> TYPE <type> ID <id> FILE <path> [DEPENDS <targets>...])
#
# Links the file's bytes into <target> and registers them as resource (<type>, <id>) before
# main() runs, so platform's FindEmbeddedResource() finds them. On Linux the bytes are pulled in
# with .incbin; on Windows they become a resource of the executable (a resource script for
# windres). Either way a changed file relinks the target.
function(tarvik_embed_resource target)
  cmake_parse_arguments(ARG "" "TYPE;ID;FILE" "DEPENDS" ${ARGN})
  set(symbol "tarvik_resource_${ARG_TYPE}_${ARG_ID}")
  set(reg "${CMAKE_CURRENT_BINARY_DIR}/${target}_${symbol}.cpp")
  if(WIN32)
    # A resource of the executable, found again with the Windows resource functions.
    set(data "${CMAKE_CURRENT_BINARY_DIR}/${target}_${symbol}.rc")
    file(WRITE "${data}.in" "${ARG_ID} ${ARG_TYPE} \"${ARG_FILE}\"\n")
    file(WRITE "${reg}.in"
"#include \"platform/win/module_resources.h\"
namespace {
const bool registered = tarvik::RegisterModuleResource(\"${ARG_TYPE}\", ${ARG_ID});
}
")
  else()
    set(data "${CMAKE_CURRENT_BINARY_DIR}/${target}_${symbol}.S")
    file(WRITE "${data}.in"
"    .section .rodata
    .balign 16
    .global ${symbol}_begin
    .global ${symbol}_end
${symbol}_begin:
    .incbin \"${ARG_FILE}\"
${symbol}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
    file(WRITE "${reg}.in"
"#include <cstdint>
#include \"platform/resources.h\"
extern \"C\" const std::uint8_t ${symbol}_begin[];
extern \"C\" const std::uint8_t ${symbol}_end[];
namespace {
const bool registered = [] {
    tarvik::RegisterResource(\"${ARG_TYPE}\", ${ARG_ID}, ${symbol}_begin,
                             static_cast<std::size_t>(${symbol}_end - ${symbol}_begin));
    return true;
}();
}
")
  endif()
  configure_file("${data}.in" "${data}" COPYONLY)
  configure_file("${reg}.in" "${reg}" COPYONLY)
  set_source_files_properties("${data}" PROPERTIES OBJECT_DEPENDS "${ARG_FILE}")
  target_sources(${target} PRIVATE "${data}" "${reg}")
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()
