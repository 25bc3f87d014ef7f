#include "cli/explanations.h"

#include <cerrno>

#include "cli/terminal_io.h"
#include "platform/message_numbers.h"

namespace tarvik::cli {
namespace {

constexpr const char* kReplug = " Unplug the adapter, plug it in again and run the command again.";

std::string SystemError(std::int32_t code) {
    return "System error " + std::to_string(code) + " (" + SystemErrorText(code) + ").";
}

constexpr const char* kNoAccess =
#ifdef _WIN32
    "The adapter could not be opened: another program may hold it, or security software blocks "
    "access to it. Close other programs that use the adapter, then unplug it and plug it in "
    "again.";
#else
    "You may not open the adapter's device node. Install the udev rule 70-tarvik.rules (the "
    "package does; see FILES in \"man tarvik-diagnose-cli\" for use over ssh), then unplug the "
    "adapter and plug it in again.";
#endif
constexpr const char* kPulledOut =
    "The adapter's device node is gone: the adapter was pulled out. Plug it in again and run the "
    "command again.";
constexpr const char* kWentAway =
    "The adapter went away in the middle of a transfer. Check the cable and the USB port (try a "
    "port on the computer itself rather than a hub), plug the adapter in again and run the "
    "command again.";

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
#ifdef _WIN32
        // The Win32 codes the HID class driver and the system give.
        case 5:  // ERROR_ACCESS_DENIED
            return kNoAccess;
        case 2:  // ERROR_FILE_NOT_FOUND
        case 3:  // ERROR_PATH_NOT_FOUND
            return kPulledOut;
        case 1167:  // ERROR_DEVICE_NOT_CONNECTED
        case 31:    // ERROR_GEN_FAILURE
        case 995:   // ERROR_OPERATION_ABORTED
        case 233:   // ERROR_PIPE_NOT_CONNECTED
        case 1117:  // ERROR_IO_DEVICE
            return kWentAway;
        case 32:  // ERROR_SHARING_VIOLATION
            return "Another program holds the adapter. Close it and run the command again.";
#else
        case EACCES:
        case EPERM:
            return kNoAccess;
        case ENOENT:
            return kPulledOut;
        case ENODEV:
        case ESHUTDOWN:
        case EIO:
        case EPIPE:
        case EPROTO:
            return kWentAway;
        case EBUSY:
            return "Another program holds the adapter. Close it and run the command again.";
#endif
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

std::string ExplainSaveFailure(int code) {
    switch (code) {
#ifdef _WIN32
        case 80:   // ERROR_FILE_EXISTS
        case 183:  // ERROR_ALREADY_EXISTS
#else
        case EEXIST:
#endif
            return "A file of that name appeared while the report was fetched. Choose another "
                   "PATH, or add --force to replace it.";
#ifdef _WIN32
        case 5:   // ERROR_ACCESS_DENIED
        case 19:  // ERROR_WRITE_PROTECT
#else
        case EACCES:
        case EPERM:
        case EROFS:
#endif
            return "You may not write in that folder. Choose another PATH.";
#ifdef _WIN32
        case 32:  // ERROR_SHARING_VIOLATION
            return "Another program has the file open. Close it, or choose another PATH, and "
                   "run the command again.";
        case 39:   // ERROR_HANDLE_DISK_FULL
        case 112:  // ERROR_DISK_FULL
#else
        case ENOSPC:
        case EDQUOT:
#endif
            return "The disk is full. Make room, or choose another PATH, and run the command "
                   "again.";
        default:
            return SystemError(code) + " Choose another PATH and run the command again.";
    }
}

}  // namespace tarvik::cli
