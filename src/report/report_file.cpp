#include "report/report_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "link/adapter_link.h"
#include "report/write_all.h"

namespace tarvik {

int WriteReportFile(const std::string& path, std::span<const std::uint8_t> data) {
    // 0666 before the umask, as for any file a user saves.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;

    std::uint8_t block[kDeviceInfoBlockSize];
    CopyDeviceInfoBlock(block);

    // The block and the data go out as they lie, so no report of any length is ever composed in
    // a buffer too small for it.
    iovec pieces[2] = {
        {block, sizeof block},
        {const_cast<std::uint8_t*>(data.data()), data.size()},
    };
    const int writeResult = WriteAll(fd, pieces, 2);

    // close() may be where a delayed write error (a full quota, a network file system) shows up;
    // it counts as a failed save when the writes themselves went through. On Linux the descriptor
    // is released even when close() fails, so it is never retried.
    const int closeResult = close(fd) == 0 ? 0 : errno;
    return writeResult != 0 ? writeResult : closeResult;
}

}  // namespace tarvik
