/*
 * Starts a private bus daemon and a mock logind for each test, takes and gives back locks through
 * LogindInhibitor, and reads the outcome over a separate bus connection. SetUp goes in a fixed
 * order, since each stage needs the one before: daemon, socket, environment variable, mock,
 * connection, logind's name on the bus. TearDown closes the connection while the daemon still runs
 * and then stops both processes.
 */
#include "platform/linux/logind_inhibitor.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// POSIX leaves this declaration to the program. The children get this environment, and with it the
// bus address that SetUp puts there.
extern char** environ;

// The logind inhibitor against a mock logind (python-dbusmock's template) on a bus daemon of the
// test's own, reached as the system bus through DBUS_SYSTEM_BUS_ADDRESS. What logind holds is read
// with ListInhibitors, as `systemd-inhibit --list` reads it.
namespace tarvik {
namespace {

using Inhibitor = std::tuple<std::string, std::string, std::string, std::string>;

// Gives back the child's pid, or -1 when it could not be started. A pid does not mean that the
// program is ready, so SetUp waits for signs of that. The argument pointers lead into `args`,
// which outlives the call.
pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

void Stop(pid_t pid) {
    // kill() takes 0 for the caller's own process group and -1 for every process it may signal, so
    // a pid that was never set must not get through.
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    // Reaps the child, so no zombie is left and the process has ended when Stop() returns.
    waitpid(pid, nullptr, 0);
}

// Waits for `done`, for at most 20 s: only a guard against a hang.
template <typename Done>
bool WaitFor(Done done) {
    // The condition is tried before the clock is looked at, so it runs at least once, and then
    // about every 20 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class LogindInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        address_ = "unix:path=" + folder_ + "/bus";
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        daemon_ = Spawn({"dbus-daemon", "--config-file=/usr/share/dbus-1/session.conf",
                         "--nofork", "--address=" + address_},
                        &quiet);
        ASSERT_GT(daemon_, 0);
        // The socket file appears once the daemon has set up its address; a client started earlier
        // would find nothing to connect to.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder_ + "/bus"); }));
        // Has to come before the mock is spawned, which inherits it. The inhibitor under test
        // reads it in this process.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
        mock_ = Spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "logind"},
                      &quiet);
        // Both spawns use these actions, so they are released after the second.
        posix_spawn_file_actions_destroy(&quiet);
        ASSERT_GT(mock_, 0);
        ASSERT_GE(sd_bus_new(&bus_), 0);
        ASSERT_GE(sd_bus_set_address(bus_, address_.c_str()), 0);
        // Makes the connection introduce itself to the daemon with the Hello call when it starts;
        // a bus daemon expects that before any other message.
        ASSERT_GE(sd_bus_set_bus_client(bus_, 1), 0);
        ASSERT_GE(sd_bus_start(bus_), 0);
        ASSERT_TRUE(WaitFor([&] { return hasLogind(); })) << "the mock logind did not come up";
    }

    void TearDown() override {
        sd_bus_flush_close_unref(bus_);
        // Later tests in this process must not be sent to a bus that is gone.
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        Stop(mock_);
        Stop(daemon_);
    }

    // Asks the bus daemon, not logind, so there is an answer even before the mock has come up. A
    // failed call counts as no.
    bool hasLogind() {
        sd_bus_error error{};
        sd_bus_message* reply = nullptr;
        // sd-bus stores a D-Bus boolean as an int; a C++ bool would be too small for what it
        // writes.
        int owned = 0;
        if (sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "NameHasOwner", &error, &reply, "s",
                               "org.freedesktop.login1") >= 0) {
            sd_bus_message_read(reply, "b", &owned);
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return owned != 0;
    }

    // Gives the locks in the order logind lists them, without user and process id, which differ
    // from run to run. A failed call gives an empty list too.
    std::vector<Inhibitor> inhibitors() {
        sd_bus_error error{};
        sd_bus_message* reply = nullptr;
        std::vector<Inhibitor> listed;
        if (sd_bus_call_method(bus_, "org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "ListInhibitors", &error, &reply,
                               "") >= 0 &&
            sd_bus_message_enter_container(reply, 'a', "(ssssuu)") >= 0) {
            const char *what, *who, *why, *mode;
            std::uint32_t uid, pid;
            while (sd_bus_message_read(reply, "(ssssuu)", &what, &who, &why, &mode, &uid, &pid) >
                   0) {
                // The four pointers lead into the reply and end with it, so the text is copied
                // into strings before the unref below.
                listed.emplace_back(what, who, why, mode);
            }
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return listed;
    }

    tarvik::testing::TempFolder temp_{"tarvik-logind"};
    // Must follow `temp_`, whose path it reads during initialisation.
    std::string folder_ = temp_.path().string();
    std::string address_;
    pid_t daemon_ = -1;
    pid_t mock_ = -1;
    sd_bus* bus_ = nullptr;
};

const Inhibitor kExpected{"sleep:shutdown:idle", "Tarvik diagnose tool",
                          "Writing the adapter's firmware", "block"};

// The lock lasts from begin() to end() while the process goes on (the window program stays after
// the write); a second begin() takes one lock, not two; the destructor gives back a lock left.
TEST_F(LogindInhibitorTest, HoldsTheLockFromBeginToEndAndNoLonger) {
    const std::vector<Inhibitor> none;
    {
        LogindInhibitor inhibitor;
        std::string why;
        ASSERT_EQ(inhibitor.begin(0, &why), 0) << why;
        EXPECT_EQ(inhibitors(), std::vector<Inhibitor>{kExpected});
        inhibitor.end();
        // logind learns of the release from a closed descriptor and not from a call that it
        // answers, so its list may lag behind end(). After begin() no wait is needed, because the
        // lock was granted in a reply.
        EXPECT_TRUE(WaitFor([&] { return inhibitors() == none; })) << "the lock stayed";

        ASSERT_EQ(inhibitor.begin(0, &why), 0) << why;
        ASSERT_EQ(inhibitor.begin(0, &why), 0) << why;
        // Still exactly one entry after two calls of begin(). No end() follows, which leaves this
        // lock to the destructor at the end of the block.
        EXPECT_TRUE(WaitFor([&] { return inhibitors() == std::vector<Inhibitor>{kExpected}; }))
            << inhibitors().size() << " locks";
    }
    EXPECT_TRUE(WaitFor([&] { return inhibitors() == none; })) << "the destructor kept the lock";
}

TEST_F(LogindInhibitorTest, WithoutLogindTheFailureSaysWhy) {
    // The bus daemon keeps running, so connecting works and it is the call to logind that fails.
    // Setting `mock_` to -1 keeps TearDown from signalling a pid that may belong to another
    // process by then.
    Stop(mock_);
    mock_ = -1;
    LogindInhibitor inhibitor;
    std::string why;
    EXPECT_NE(inhibitor.begin(0, &why), 0);
    EXPECT_NE(why.find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos) << why;
    // Calling end() after a failed begin(), with no lock held, has to be harmless.
    inhibitor.end();
}

}  // namespace
}  // namespace tarvik
