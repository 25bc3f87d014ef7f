#pragma once

#include <string_view>

// One running copy per user session.
//
// Linux: the lock is an flock() on a file in the user's runtime directory ($XDG_RUNTIME_DIR, or a
// private per-user directory when that is not set). Windows: a mutex of that name in the
// session's namespace. The system drops either when the process ends, however it ends, so a
// crashed copy never blocks the next start.
namespace tarvik {

// The lock both programs of the tool take, the window and the terminal one: only one of them runs
// at a time in a user session. The name begins with a blank.
inline constexpr std::string_view kToolInstanceLockName = " Tarvik Mutex for Only Run";

enum class SingleInstanceResult {
    Acquired,       // this process holds the lock until it ends
    AlreadyExists,  // another process holds it
    Failed,         // the lock could not be taken for another reason
};

// Takes the lock named `name` for the life of the process. The descriptor (or mutex handle) is
// kept open on purpose and closed only by the process's end.
SingleInstanceResult AcquireSingleInstanceLock(std::string_view name);

}  // namespace tarvik
