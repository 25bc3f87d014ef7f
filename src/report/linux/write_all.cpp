#include "report/linux/write_all.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace tarvik {

int WriteAll(int fd, iovec* pieces, int count, WritevFunction write) {
    while (count > 0) {
        if (pieces->iov_len == 0) {
            ++pieces;
            --count;
            continue;
        }
        const ssize_t written = write(fd, pieces, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no error code: the output would come out short, and that must not
        // read as success.
        if (written == 0) return EIO;
        // A write never reports more than the pieces hold, so this stays within them.
        auto done = static_cast<std::size_t>(written);
        while (done > 0) {
            const std::size_t step = done < pieces->iov_len ? done : pieces->iov_len;
            pieces->iov_base = static_cast<std::uint8_t*>(pieces->iov_base) + step;
            pieces->iov_len -= step;
            done -= step;
            if (pieces->iov_len == 0) {
                ++pieces;
                --count;
            }
        }
    }
    return 0;
}

}  // namespace tarvik
