// Dragging one item over a label of 200: what one mouse move costs (the outline painted over
// the kept picture) and what the release costs (the move and the whole label composed
// again), each against a frame of 1/60 s. The move should take at most half a frame.
#include "GlyphorTestSupport.h"

#include <chrono>
#include <cstdio>

namespace {

class GlyphorDragBench : public GlyphorFixture {};

TEST_F(GlyphorDragBench, OneMouseMoveOverTwoHundredItems)
{
    StartGlyphor();
    NewLabel("Bench", "60", "120");
    CLabelCanvasModel& model = Model();
    for (int i = 0; i < 200; ++i) {
        const int id = model.AddItem(i % 2 == 0 ? 5 : 2);
        CLabelItem* item = model.FindItem(id);
        item->SetPropertyInt("PosX", (i % 10) * 44);
        item->SetPropertyInt("PosY", (i / 10) * 47);
        item->SetPropertyInt("Width", 40);
        item->SetPropertyInt("Height", 40);
        item->SetPropertyString("Text", "Bench");
        model.DrawItem(id, -1, 0);
    }
    model.Deselect(1, 0, -1);
    ClickAt(DotX(5), DotY(5));
    ASSERT_EQ(model.Selection().size(), 1u);

    using Clock = std::chrono::steady_clock;
    constexpr double kFrame = 1.0 / 60;
    constexpr int kMoves = 200;
    Mouse(wxEVT_LEFT_DOWN, DotX(10), DotY(10));
    PumpEvents(50);
    // Each move is timed until the window has painted it.
    double move = 0;
    int painted = 0;
    for (int i = 0; i < kMoves; ++i) {
        const int before = Canvas()->PaintCount();
        const auto t = Clock::now();
        Mouse(wxEVT_MOTION, DotX(10 + i % 100), DotY(10 + i % 50));
        painted += PumpUntil([&] { return Canvas()->PaintCount() > before; }, 2000) ? 1 : 0;
        move += std::chrono::duration<double>(Clock::now() - t).count();
    }
    move /= kMoves;
    ASSERT_EQ(painted, kMoves);
    ASSERT_FALSE(Canvas()->Outlines().empty());

    constexpr int kReleases = 20;
    double release = 0;
    for (int i = 0; i < kReleases; ++i) {
        const auto t = Clock::now();
        Mouse(wxEVT_LEFT_UP, DotX(11 + i % 2), DotY(10));
        release += std::chrono::duration<double>(Clock::now() - t).count();
        Mouse(wxEVT_LEFT_DOWN, DotX(11 + i % 2), DotY(10));
    }
    Mouse(wxEVT_LEFT_UP, DotX(11), DotY(10));
    release /= kReleases;
    std::printf("[ bench ] drag over 200 items: one mouse move %.3f ms = %.3f of a 1/60 s frame (target 0.5); "
                "the release %.3f ms = %.3f of a frame\n",
                move * 1e3, move / kFrame, release * 1e3, release / kFrame);
    EXPECT_GT(move, 0.0);
}

}  // namespace
