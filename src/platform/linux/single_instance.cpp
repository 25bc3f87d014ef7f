#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tarvik {
namespace {

// A directory only this user can write to, or an empty string.
std::string privateDirectory(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return {};
    }
    return path;
}

std::string runtimeDirectory() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && xdg[0] == '/') {
        if (auto dir = privateDirectory(xdg); !dir.empty()) return dir;
    }
    // No usable session directory: a private one of our own, never a shared fixed path.
    const std::string fallback = "/tmp/tarvik-diagnose-" + std::to_string(getuid());
    if (mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return privateDirectory(fallback);
}

// The lock's file name: the name's words joined by '-', e.g. "Tarvik-Mutex-for-Only-Run.lock".
std::string lockFileName(std::string_view name) {
    std::string file;
    for (char c : name) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            file += c;
        } else if (!file.empty() && file.back() != '-') {
            file += '-';
        }
    }
    while (!file.empty() && file.back() == '-') file.pop_back();
    return file + ".lock";
}

}  // namespace

SingleInstanceResult AcquireSingleInstanceLock(std::string_view name) {
    const std::string dir = runtimeDirectory();
    if (dir.empty()) return SingleInstanceResult::Failed;
    const std::string path = dir + "/" + lockFileName(name);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return SingleInstanceResult::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        return error == EWOULDBLOCK ? SingleInstanceResult::AlreadyExists
                                    : SingleInstanceResult::Failed;
    }
    return SingleInstanceResult::Acquired;  // fd stays open: the lock lives as long as we do
}

}  // namespace tarvik
