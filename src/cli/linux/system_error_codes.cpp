/*
 * Sorts errno values into the faults that the explanations tell apart, with one table for the
 * adapter and one for saving.
 */
#include "cli/system_error_codes.h"

#include <cerrno>

namespace tarvik::cli {
namespace {

// The errno values hidraw and the kernel's USB stack give.
constexpr ErrorCodeMeaning<AdapterFault> kAdapterCodes[] = {
    {EACCES, AdapterFault::NoAccess}, {EPERM, AdapterFault::NoAccess},
    {ENOENT, AdapterFault::PulledOut},
    {ENODEV, AdapterFault::WentAway}, {ESHUTDOWN, AdapterFault::WentAway},
    {EIO, AdapterFault::WentAway},    {EPIPE, AdapterFault::WentAway},
    {EPROTO, AdapterFault::WentAway},
    {EBUSY, AdapterFault::Held},
};

// EACCES and EPERM stand in both tables, with different advice behind them. A read-only file
// system counts as no access and a used-up quota as a full disk; no errno here maps to
// SaveFault::Held.
constexpr ErrorCodeMeaning<SaveFault> kSaveCodes[] = {
    {EEXIST, SaveFault::Exists},
    {EACCES, SaveFault::NoAccess}, {EPERM, SaveFault::NoAccess}, {EROFS, SaveFault::NoAccess},
    {ENOSPC, SaveFault::DiskFull}, {EDQUOT, SaveFault::DiskFull},
};

}  // namespace

// The span points into a constant array that lasts as long as the program.
std::span<const ErrorCodeMeaning<AdapterFault>> AdapterErrorCodes() {
    return kAdapterCodes;
}

std::span<const ErrorCodeMeaning<SaveFault>> SaveErrorCodes() {
    return kSaveCodes;
}

std::string_view NoAccessToAdapterAdvice() {
    return "You may not open the adapter's device node. Install the udev rule 70-tarvik.rules (the "
           "package does; see FILES in \"man tarvik-diagnose-cli\" for use over ssh), then unplug "
           "the adapter and plug it in again.";
}

}  // namespace tarvik::cli
