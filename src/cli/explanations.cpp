/*
 * Turns the error of a failed adapter job or a failed save into advice for the user. An adapter
 * error arrives as a line of text, so its number is first cut out of the end of that line; a save
 * error arrives as a number. Either number is looked up in the system's table of known faults, and
 * one without an entry there gets a more general answer.
 */
#include "cli/explanations.h"

#include "cli/system_error_codes.h"
#include "cli/terminal_io.h"
#include "platform/message_numbers.h"

namespace tarvik::cli {
namespace {

// Starts with a space because it is appended to a finished sentence.
constexpr const char* kReplug = " Unplug the adapter, plug it in again and run the command again.";

std::string SystemError(std::int32_t code) {
    return "System error " + std::to_string(code) + " (" + SystemErrorText(code) + ").";
}

constexpr const char* kPulledOut =
    "The adapter's device node is gone: the adapter was pulled out. Plug it in again and run the "
    "command again.";
constexpr const char* kWentAway =
    "The adapter went away in the middle of a transfer. Check the cable and the USB port (try a "
    "port on the computer itself rather than a hub), plug the adapter in again and run the "
    "command again.";

}  // namespace

// Works back from the last closing bracket over the digits before it: "ReadFlash:Read(94,258)"
// stops at the comma and yields 258, while "(94,-1)" yields -1. A line without a closing bracket,
// or without a digit right before it, yields nothing.
std::optional<std::int32_t> LinkErrorCode(std::string_view line) {
    const auto close = line.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::size_t start = close;
    while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
    if (start == close) return std::nullopt;
    const bool negative = start > 0 && line[start - 1] == '-';
    std::int64_t value = 0;
    for (std::size_t i = start; i < close && value < 0x7FFFFFFF; ++i) {
        value = value * 10 + (line[i] - '0');
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string ExplainLinkError(std::string_view line) {
    const auto code = LinkErrorCode(line);
    if (!code) return "The adapter could not be reached." + std::string(kReplug);
    // The table goes first, so that a listed system code gets its specific advice and not the
    // plain system text of the default case below.
    if (const auto fault = MeaningOf(AdapterErrorCodes(), *code)) {
        switch (*fault) {
            case AdapterFault::NoAccess:
                return std::string(NoAccessToAdapterAdvice());
            case AdapterFault::PulledOut:
                return kPulledOut;
            case AdapterFault::WentAway:
                return kWentAway;
            case AdapterFault::Held:
                return "Another program holds the adapter. Close it and run the command again.";
        }
    }
    switch (*code) {
        case kWaitTimeout:
            return "The adapter did not answer in time." + std::string(kReplug) +
                   " If it keeps happening, try another cable or USB port.";
        case -1:
        case -2:
        case -3:
        case -4:
            return "The adapter answered, but not as the diagnose tool expects: the connection "
                   "may be unreliable, or the adapter is busy with something else." +
                   std::string(kReplug) + " If it keeps happening, try another cable or USB port.";
        default:
            // A positive code is taken as the system's own and shown with its text; 0 and codes
            // below -4 get the general sentence.
            if (*code > 0) return SystemError(*code) + kReplug;
            return "The adapter could not be reached." + std::string(kReplug);
    }
}

std::string ExplainSaveFailure(int code) {
    if (const auto fault = MeaningOf(SaveErrorCodes(), code)) {
        switch (*fault) {
            case SaveFault::Exists:
                return "A file of that name appeared while the report was fetched. Choose another "
                       "PATH, or add --force to replace it.";
            case SaveFault::NoAccess:
                return "You may not write in that folder. Choose another PATH.";
            case SaveFault::Held:
                return "Another program has the file open. Close it, or choose another PATH, and "
                       "run the command again.";
            case SaveFault::DiskFull:
                return "The disk is full. Make room, or choose another PATH, and run the command "
                       "again.";
        }
    }
    // A code outside the table still shows its number and the system's text.
    return SystemError(code) + " Choose another PATH and run the command again.";
}

}  // namespace tarvik::cli
