# The project's own targets build with these warnings as errors; third-party headers are
# included as system headers and do not trip them.
add_library(tarvik_warnings INTERFACE)
target_compile_options(tarvik_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)
