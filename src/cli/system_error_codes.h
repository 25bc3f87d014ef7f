#pragma once

#include <optional>
#include <span>
#include <string_view>

// What the system's own error codes mean to a user of the terminal program, as a table per system
// (linux/system_error_codes.cpp: errno values; win/system_error_codes.cpp: Win32 codes). The
// explanations (explanations.cpp) are told by meaning, the same on both systems.
namespace tarvik::cli {

// Why the adapter could not be used, by the code a link error line ends with.
enum class AdapterFault {
    NoAccess,   // the user, or something else on the system, may not open it
    PulledOut,  // its device is gone
    WentAway,   // it went away in the middle of a transfer
    Held,       // another program holds it
};

// Why the report file could not be written.
enum class SaveFault {
    Exists,    // a file of that name is there
    NoAccess,  // the folder or the file may not be written
    Held,      // another program has the file open
    DiskFull,
};

template <typename Fault>
struct ErrorCodeMeaning {
    int code;
    Fault fault;
};

// The system's codes with a meaning of their own; every other code is told in the system's
// words.
std::span<const ErrorCodeMeaning<AdapterFault>> AdapterErrorCodes();
std::span<const ErrorCodeMeaning<SaveFault>> SaveErrorCodes();

// What a user does when the adapter may not be opened, on this system.
std::string_view NoAccessToAdapterAdvice();

// The meaning `table` gives `code`, if any.
template <typename Fault>
std::optional<Fault> MeaningOf(std::span<const ErrorCodeMeaning<Fault>> table, int code) {
    for (const ErrorCodeMeaning<Fault>& entry : table) {
        if (entry.code == code) return entry.fault;
    }
    return std::nullopt;
}

}  // namespace tarvik::cli
