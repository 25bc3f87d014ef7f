/*
 * Reads the report and writes the export with plain POSIX calls, handing back 0 or an errno value.
 */
#include "cli/inspect_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "report/linux/write_all.h"

namespace tarvik::cli {

const int kNotAFile = EINVAL;
const int kFileExists = EEXIST;

int ReadReportBytes(const std::string& path, std::size_t limit, std::vector<std::uint8_t>* bytes) {
    // O_NONBLOCK keeps open from waiting on a pipe that has no writer; the fstat check then
    // refuses the pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;
        ::close(fd);
        return error;
    }
    bytes->resize(limit + 1);
    std::size_t got = 0;
    int error = 0;
    // A read may return fewer bytes than asked, so this goes on until end of file, an error or a
    // full buffer.
    while (got < bytes->size()) {
        const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes->resize(got);
    return error;
}

int WriteNewFile(const std::string& path, const std::string& content, bool replace) {
    // Without `replace`, O_EXCL makes check and creation one step, so a file that appears at the
    // last moment is not overwritten.
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
    if (fd < 0) return errno;
    iovec piece{const_cast<char*>(content.data()), content.size()};
    int error = WriteAll(fd, &piece, 1);
    // Close can report a late write error; an earlier error is kept.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) ::unlink(path.c_str());
    return error;
}

}  // namespace tarvik::cli
