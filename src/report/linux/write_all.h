#pragma once

#include <sys/types.h>
#include <sys/uio.h>

// Gathered writing that does not stop at a partial write.
namespace tarvik {

// The shape of writev(); tests pass one that writes a little at a time or not at all.
using WritevFunction = ssize_t (*)(int fd, const iovec* pieces, int count);

// Writes every byte of the `count` pieces to `fd`, in order, continuing after partial writes and
// after EINTR. The pieces are advanced as bytes go out. Returns 0, the errno of a failed write,
// or EIO for a write that makes no progress without reporting an error (which would otherwise
// leave the output short with nothing to say so).
int WriteAll(int fd, iovec* pieces, int count, WritevFunction write = ::writev);

}  // namespace tarvik
