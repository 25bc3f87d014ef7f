/*
 * Keeps the arguments as UTF-8 strings with pointers into them.
 */
#include "cli/win/utf8_arguments.h"

#include "platform/win/wide_text.h"

namespace tarvik::cli {

Utf8Arguments::Utf8Arguments(int argc, wchar_t** argv) {
    for (int i = 0; i < argc; ++i) texts_.push_back(Narrow(argv[i]));
    // A separate pass, because growing texts_ can move its strings and invalidate pointers taken
    // earlier.
    for (std::string& text : texts_) pointers_.push_back(text.data());
}

}  // namespace tarvik::cli
