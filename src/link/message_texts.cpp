/*
 * Builds the texts for a refused diagnosis and for a link worker that did not start.
 */
#include "link/message_texts.h"

#include "link/link_messages.h"

namespace tarvik {

std::string_view DiagnoseErrorText(std::uintptr_t reason) {
    switch (reason) {
        case kDiagnoseErrorWorkingMode:
            // The views refer to string literals, so they stay valid after the return.
            return "Working Mode Error.\n\n";
        case kDiagnoseErrorMemory:
            return "Memory Error.\n\n";
        case kDiagnoseErrorEnumLength:
            return "Enum Data Length Error.\n\n";
        default:
            return "";
    }
}

std::string LinkStartFailureText(std::int64_t error) {
    // A worker not ready in time gives "(error 258)".
    return "The adapter link could not be started (error " + std::to_string(error) + ").";
}

}  // namespace tarvik
