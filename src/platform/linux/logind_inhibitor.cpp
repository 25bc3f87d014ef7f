#include "platform/linux/logind_inhibitor.h"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvik {
namespace {

// What the lock holds off; logind shows it with the owner and reason to the user and other
// programs (`systemd-inhibit --list`, a desktop's "an application is preventing sleep" notice).
constexpr const char* kWhat = "sleep:shutdown:idle";
constexpr const char* kMode = "block";

// logind answers at once; a bus that does not answer within this must not delay the write long.
constexpr std::uint64_t kCallLimitUsec = 5'000'000;

std::string Describe(const char* step, int error, const sd_bus_error* busError) {
    std::string text = step;
    text += ": ";
    if (busError != nullptr && sd_bus_error_is_set(busError)) {
        text += busError->name;
        if (busError->message != nullptr) {
            text += " (";
            text += busError->message;
            text += ")";
        }
    } else {
        text += std::strerror(error);
    }
    return text;
}

struct BusCall {
    sd_bus* bus = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, which C++ cannot spell (a compound literal)
    ~BusCall() {
        sd_bus_error_free(&error);
        sd_bus_message_unref(reply);
        sd_bus_flush_close_unref(bus);
    }
};

}  // namespace

LogindInhibitor::~LogindInhibitor() { end(); }

std::int32_t LogindInhibitor::begin(WindowHandle, std::string* why) {
    end();
    BusCall call;
    if (const int r = sd_bus_open_system(&call.bus); r < 0) {
        *why = Describe("no system bus", -r, nullptr);
        return -r;
    }
    sd_bus_set_method_call_timeout(call.bus, kCallLimitUsec);
    const int r = sd_bus_call_method(call.bus, "org.freedesktop.login1", "/org/freedesktop/login1",
                                     "org.freedesktop.login1.Manager", "Inhibit", &call.error,
                                     &call.reply, "ssss", kWhat, kKeepAwakeOwner,
                                     kKeepAwakeReason, kMode);
    if (r < 0) {
        *why = Describe("logind did not take the inhibitor lock", -r, &call.error);
        return -r;
    }
    int lock = -1;
    if (const int m = sd_bus_message_read(call.reply, "h", &lock); m < 0) {
        *why = Describe("logind's answer carries no lock", -m, nullptr);
        return -m;
    }
    // The descriptor belongs to the message, which goes with the call: keep a copy of our own.
    lock_ = fcntl(lock, F_DUPFD_CLOEXEC, 3);
    if (lock_ < 0) {
        const int e = errno;
        *why = Describe("cannot keep the inhibitor lock", e, nullptr);
        return e;
    }
    return 0;
}

void LogindInhibitor::end() {
    if (lock_ >= 0) {
        close(lock_);
        lock_ = -1;
    }
}

}  // namespace tarvik
