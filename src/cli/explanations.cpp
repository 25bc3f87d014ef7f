#include "cli/explanations.h"

#include <cerrno>
#include <cstring>

#include "platform/message_numbers.h"

namespace tarvik::cli {
namespace {

constexpr const char* kReplug = " Unplug the adapter, plug it in again and run the command again.";

std::string SystemError(std::int32_t code) {
    return "System error " + std::to_string(code) + " (" + std::strerror(code) + ").";
}

}  // namespace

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
    switch (*code) {
        case EACCES:
        case EPERM:
            return "You may not open the adapter's device node. Install the udev rule "
                   "70-tarvik.rules (the package does; see FILES in \"man tarvik-diagnose-cli\" "
                   "for use over ssh), then unplug the adapter and plug it in again.";
        case ENOENT:
            return "The adapter's device node is gone: the adapter was pulled out. Plug it in "
                   "again and run the command again.";
        case ENODEV:
        case ESHUTDOWN:
        case EIO:
        case EPIPE:
        case EPROTO:
            return "The adapter went away in the middle of a transfer. Check the cable and the "
                   "USB port (try a port on the computer itself rather than a hub), plug the "
                   "adapter in again and run the command again.";
        case EBUSY:
            return "Another program holds the adapter. Close it and run the command again.";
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
            if (*code > 0) return SystemError(*code) + kReplug;
            return "The adapter could not be reached." + std::string(kReplug);
    }
}

std::string ExplainSaveFailure(int errnoValue) {
    switch (errnoValue) {
        case EEXIST:
            return "A file of that name appeared while the report was fetched. Choose another "
                   "PATH, or add --force to replace it.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "You may not write in that folder. Choose another PATH.";
        case ENOSPC:
        case EDQUOT:
            return "The disk is full. Make room, or choose another PATH, and run the command "
                   "again.";
        default:
            return SystemError(errnoValue) + " Choose another PATH and run the command again.";
    }
}

}  // namespace tarvik::cli
