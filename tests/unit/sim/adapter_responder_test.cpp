#include "sim/linux/adapter_responder.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace tarvik::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// A request as the tool writes it: report ID 0, code, address, length.
Bytes Request(std::uint32_t code, std::uint32_t address, std::uint32_t length) {
    Bytes r(kReportSize, 0);
    for (int i = 0; i < 4; ++i) {
        r[1 + i] = static_cast<std::uint8_t>(code >> (8 * i));
        r[5 + i] = static_cast<std::uint8_t>(address >> (8 * i));
        r[9 + i] = static_cast<std::uint8_t>(length >> (8 * i));
    }
    return r;
}

// What arrives on `fd` within five seconds, in one read; empty when nothing does.
Bytes Receive(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) != 1) return {};
    std::uint8_t buffer[256];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
}

// The responder serving on `device` on a thread of its own, stopped by the test's eventfd.
class Served {
  public:
    Served(int device, ResponderSettings settings)
        : stop_(::eventfd(0, EFD_CLOEXEC)),
          responder_(model_, device, stop_, std::move(settings)),
          end_(std::async(std::launch::async, [this] { return responder_.run(); })) {}
    ~Served() {
        stop();
        ::close(stop_);
    }
    void stop() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(stop_, &one, sizeof one);
        if (end_.valid()) end_.wait();
    }
    // How serving ended, within five seconds.
    std::optional<ResponderEnd> end() {
        if (end_.wait_for(5s) != std::future_status::ready) return std::nullopt;
        return end_.get();
    }
    const AdapterResponder& responder() const { return responder_; }

  private:
    AdapterModel model_;
    const int stop_;
    AdapterResponder responder_;
    std::future<ResponderEnd> end_;
};

// On a pseudo-terminal the tool's 65-byte reports arrive as a byte stream, in whatever pieces;
// each whole one is answered with a 64-byte report without ID.
TEST(AdapterResponderTest, AnswersWholeReportsFromATerminalsStream) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    {
        Served served(master, {});
        const Bytes request = Request(0x5D, 0, 4);
        ASSERT_EQ(::write(slave, request.data(), 30), 30);
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(::write(slave, request.data() + 30, 35), 35);
        const Bytes answer = Receive(slave);
        ASSERT_EQ(answer.size(), 64u);
        EXPECT_EQ(answer[0], 0x5D);
        EXPECT_EQ(answer[12], 5) << "working mode 5";
        served.stop();
        EXPECT_EQ(served.responder().exchangeCount(), 1u);
    }
    ::close(master);
    ::close(slave);
}

// A gadget hands over one 64-byte output report per read, the host's ID taken off; faults shape
// the answers, an unplug fault ends the serving, and a stop ends it at once even while an answer
// is being delayed.
TEST(AdapterResponderTest, GadgetReportsFaultsAndEnds) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    const int host = ends[0];
    ResponderSettings settings;
    settings.framing = RequestFraming::Packets;
    settings.faults = {{2, Fault::Short}, {3, Fault::NoAnswer}, {4, Fault::Unplug}};
    {
        Served served(ends[1], settings);
        const Bytes request = Request(0x56, 0x08003FC0, 52);
        const auto send = [&] { ASSERT_EQ(::send(host, request.data() + 1, 64, 0), 64); };
        send();
        const Bytes whole = Receive(host);
        ASSERT_EQ(whole.size(), 64u);
        EXPECT_EQ(whole[0], 0x58);
        send();
        EXPECT_EQ(Receive(host), Bytes(whole.begin(), whole.begin() + 10)) << "short";
        send();
        pollfd p{host, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 300), 0) << "no answer";
        send();
        EXPECT_EQ(served.end(), ResponderEnd::PulledOut);
        EXPECT_EQ(served.responder().exchangeCount(), 4u);
    }

    settings.faults.clear();
    settings.latency = 60s;
    {
        Served served(ends[1], settings);
        const Bytes request = Request(0x5D, 0, 4);
        ASSERT_EQ(::send(host, request.data() + 1, 64, 0), 64);
        std::this_thread::sleep_for(100ms);
        served.stop();
        EXPECT_EQ(served.end(), ResponderEnd::Stopped);
    }
    ::close(host);
    ::close(ends[1]);
}

TEST(AdapterResponderTest, AHungUpDeviceEndsTheServing) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
    ResponderSettings settings;
    settings.framing = RequestFraming::Packets;
    Served served(ends[1], settings);
    ::close(ends[0]);
    EXPECT_EQ(served.end(), ResponderEnd::DeviceFailed);
    EXPECT_EQ(served.responder().error(), ENODEV);
    ::close(ends[1]);
}

}  // namespace
}  // namespace tarvik::sim
