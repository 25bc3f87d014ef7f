/*
 * Two constant tables translate Win32 codes into the faults the terminal program tells apart, one
 * for the adapter and one for saving. They are separate because the same code can occur in both:
 * ERROR_SHARING_VIOLATION gives AdapterFault::Held in one and SaveFault::Held in the other. The
 * accessors hand the tables out as spans without copying.
 */
#include "cli/system_error_codes.h"

#include <windows.h>

namespace tarvik::cli {
namespace {

// The Win32 codes the HID class driver and the system give.
constexpr ErrorCodeMeaning<AdapterFault> kAdapterCodes[] = {
    {ERROR_ACCESS_DENIED, AdapterFault::NoAccess},
    {ERROR_FILE_NOT_FOUND, AdapterFault::PulledOut},
    {ERROR_PATH_NOT_FOUND, AdapterFault::PulledOut},
    {ERROR_DEVICE_NOT_CONNECTED, AdapterFault::WentAway},
    {ERROR_GEN_FAILURE, AdapterFault::WentAway},
    {ERROR_OPERATION_ABORTED, AdapterFault::WentAway},
    {ERROR_PIPE_NOT_CONNECTED, AdapterFault::WentAway},
    {ERROR_IO_DEVICE, AdapterFault::WentAway},
    {ERROR_SHARING_VIOLATION, AdapterFault::Held},
};

// Several codes may share one fault, but each code appears once, so the order of the rows does not
// matter to a lookup.
constexpr ErrorCodeMeaning<SaveFault> kSaveCodes[] = {
    {ERROR_FILE_EXISTS, SaveFault::Exists},
    {ERROR_ALREADY_EXISTS, SaveFault::Exists},
    {ERROR_ACCESS_DENIED, SaveFault::NoAccess},
    {ERROR_WRITE_PROTECT, SaveFault::NoAccess},
    {ERROR_SHARING_VIOLATION, SaveFault::Held},
    {ERROR_HANDLE_DISK_FULL, SaveFault::DiskFull},
    {ERROR_DISK_FULL, SaveFault::DiskFull},
};

}  // namespace

// The span points at static storage and stays valid until the process ends.
std::span<const ErrorCodeMeaning<AdapterFault>> AdapterErrorCodes() {
    return kAdapterCodes;
}

std::span<const ErrorCodeMeaning<SaveFault>> SaveErrorCodes() {
    return kSaveCodes;
}

std::string_view NoAccessToAdapterAdvice() {
    return "The adapter could not be opened: another program may hold it, or security software "
           "blocks access to it. Close other programs that use the adapter, then unplug it and "
           "plug it in again.";
}

}  // namespace tarvik::cli
