#include "platform/win/execution_state_hold.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

// The hold that keeps Windows from sleeping during a firmware write. What a program can read of
// its execution state is what SetThreadExecutionState gives back: the state before the call.
// Wine keeps that state (one for the process, without any power management behind it), so these
// tests show the calls and what they leave, not that a real system stays awake.
namespace tarvik {
namespace {

constexpr EXECUTION_STATE kHeld = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;

// Sets the state to `state` and returns what it was.
EXECUTION_STATE Exchange(EXECUTION_STATE state) { return SetThreadExecutionState(state); }

TEST(ExecutionStateHoldTest, AsksForTheSystemUntilTheEndAndThenGivesItBack) {
    Exchange(ES_CONTINUOUS);
    ExecutionStateHold hold;
    std::string why;
    ASSERT_EQ(hold.begin(0, &why), 0) << why;
    EXPECT_EQ(why, "");
    EXPECT_EQ(Exchange(kHeld), kHeld);
    hold.end();
    EXPECT_EQ(Exchange(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS));
}

TEST(ExecutionStateHoldTest, AnEndWithoutAHoldLeavesTheStateAlone) {
    struct Case {
        const char* what;
        void (*steps)(ExecutionStateHold&);
    };
    const Case cases[] = {
        {"never held", [](ExecutionStateHold& h) { h.end(); }},
        {"ended twice", [](ExecutionStateHold& h) {
             std::string why;
             ASSERT_EQ(h.begin(0, &why), 0) << why;
             h.end();
             // Someone else on the thread asks for the display meanwhile.
             Exchange(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
             h.end();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exchange(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
        ExecutionStateHold hold;
        c.steps(hold);
        EXPECT_EQ(Exchange(ES_CONTINUOUS),
                  static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED));
    }
}

}  // namespace
}  // namespace tarvik
