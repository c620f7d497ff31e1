#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "platform/timer.h"

namespace {

using Clock = CPreciseTimer::Clock;
using std::chrono::milliseconds;

constexpr int kLimitMs = 10000;  // a busy machine may keep the loop away this long

// Each case runs with both kinds of timer: the toolkit's is what another platform starts with.
class TimerTest : public ::testing::TestWithParam<TimerKind> {
protected:
    void SetUp() override { SetTimerKind(GetParam()); }
    void TearDown() override { SetTimerKind(TimerKind::Precise); }
};

TEST_P(TimerTest, MadeOfTheKindAsked)
{
    CPreciseTimer timer([] {});
    EXPECT_EQ(timer.IsPrecise(), GetParam() == TimerKind::Precise);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_P(TimerTest, FiresOnceAndNeverBeforeTheInstant)
{
    std::vector<Clock::time_point> fired;
    CPreciseTimer timer([&] { fired.push_back(Clock::now()); });
    const Clock::time_point when = Clock::now() + milliseconds(15);
    timer.StartAt(when);
    EXPECT_TRUE(timer.IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return !fired.empty(); }, kLimitMs));
    EXPECT_GE(fired[0], when);
    EXPECT_FALSE(timer.IsRunning());
    // A later timer fires only after the first would have fired again, had it been going to.
    bool later = false;
    CPreciseTimer marker([&] { later = true; });
    marker.StartAt(Clock::now() + milliseconds(20));
    ASSERT_TRUE(PumpUntil([&] { return later; }, kLimitMs));
    EXPECT_EQ(fired.size(), 1u);
}

TEST_P(TimerTest, AnInstantPastFiresOnTheNextTurn)
{
    int fired = 0;
    CPreciseTimer timer([&] { ++fired; });
    timer.StartAt(Clock::now() - milliseconds(5));
    EXPECT_EQ(fired, 0);  // never from inside the start
    ASSERT_TRUE(PumpUntil([&] { return fired == 1; }, kLimitMs));
}

TEST_P(TimerTest, StoppedOrReplacedStartsDoNotFire)
{
    std::vector<int> fired;
    CPreciseTimer stopped([&] { fired.push_back(1); });
    CPreciseTimer replaced([&] { fired.push_back(2); });
    CPreciseTimer marker([&] { fired.push_back(3); });
    stopped.StartAt(Clock::now() + milliseconds(5));
    stopped.Stop();
    EXPECT_FALSE(stopped.IsRunning());
    replaced.StartAt(Clock::now() + milliseconds(5));
    const Clock::time_point second = Clock::now() + milliseconds(40);
    replaced.StartAt(second);
    marker.StartAt(Clock::now() + milliseconds(80));
    ASSERT_TRUE(PumpUntil([&] { return !fired.empty() && fired.back() == 3; }, kLimitMs));
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
}

TEST_P(TimerTest, NotifyMayStartAgainOrDestroyTheTimer)
{
    int fired = 0;
    std::unique_ptr<CPreciseTimer> timer;
    timer = std::make_unique<CPreciseTimer>([&] {
        if (++fired < 3)
            timer->StartAt(Clock::now());
        else
            timer.reset();
    });
    timer->StartAt(Clock::now());
    ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }, kLimitMs));
    EXPECT_EQ(fired, 3);
    // The loop goes on after the timer went from inside its own notification.
    bool later = false;
    CPreciseTimer marker([&] { later = true; });
    marker.StartAt(Clock::now());
    ASSERT_TRUE(PumpUntil([&] { return later; }, kLimitMs));
}

// Timers due at one instant are seen together; one that another's notification starts again
// for an instant already past fires all the same, though the expiry seen with the other's has
// been cleared by that start.
TEST_P(TimerTest, StartedForThePastByAnotherOfTheSameTurnStillFires)
{
    for (int round = 0; round < 6; ++round) {
        int afterRestart = 0;
        bool restarted = false;
        std::unique_ptr<CPreciseTimer> first;
        std::unique_ptr<CPreciseTimer> second;
        std::unique_ptr<CPreciseTimer>& target = round % 2 == 0 ? first : second;
        std::unique_ptr<CPreciseTimer>& other = round % 2 == 0 ? second : first;
        // Made in either order, so that either is looked at first.
        first = std::make_unique<CPreciseTimer>([&] {
            if (&target == &first)
                afterRestart += restarted;
            else if (!restarted) {
                restarted = true;
                target->StartAt(Clock::now() - milliseconds(1));
            }
        });
        second = std::make_unique<CPreciseTimer>([&] {
            if (&target == &second)
                afterRestart += restarted;
            else if (!restarted) {
                restarted = true;
                target->StartAt(Clock::now() - milliseconds(1));
            }
        });
        const Clock::time_point when = Clock::now() + milliseconds(5);
        target->StartAt(when);
        other->StartAt(when);
        ASSERT_TRUE(PumpUntil([&] { return afterRestart >= 1; }, kLimitMs)) << round;
    }
}

// A notification that runs a loop of its own (a message box) leaves the other timers running,
// and its own timer, started meanwhile, fires once the notification has returned, not inside it.
// (The toolkit's own timer fires inside such a loop, as the toolkit has it.)
TEST_P(TimerTest, ALoopInsideANotificationKeepsTheOthersGoing)
{
    if (GetParam() != TimerKind::Precise)
        GTEST_SKIP();
    int depth = 0;
    int deepest = 0;
    int fired = 0;
    bool otherFired = false;
    std::unique_ptr<CPreciseTimer> timer;
    CPreciseTimer other([&] { otherFired = true; });
    timer = std::make_unique<CPreciseTimer>([&] {
        ++fired;
        deepest = std::max(deepest, ++depth);
        if (fired == 1) {
            timer->StartAt(Clock::now());
            other.StartAt(Clock::now() + milliseconds(5));
            EXPECT_TRUE(PumpUntil([&] { return otherFired; }, kLimitMs));
        }
        --depth;
    });
    timer->StartAt(Clock::now());
    ASSERT_TRUE(PumpUntil([&] { return fired == 2; }, kLimitMs));
    EXPECT_TRUE(otherFired);
    EXPECT_EQ(deepest, 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TimerTest, ::testing::Values(TimerKind::Precise, TimerKind::Toolkit),
                         [](const ::testing::TestParamInfo<TimerKind>& info) {
                             return info.param == TimerKind::Precise ? "Precise" : "Toolkit";
                         });

}  // namespace
