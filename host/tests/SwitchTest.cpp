// Switching editors many times in one run: every load is matched by a
// CodeExit and an unload, and nothing of an unloaded plug-in runs afterwards
// (its timer and window would crash or leak under the sanitizers).
#include "Resources.h"
#include "HostFixture.h"

namespace {

class EditorSwitching : public HostFixture {};

TEST_F(EditorSwitching, TwoHundredSwitches)
{
    WriteSettings("[STARTUP]\nLASTID=1\n");
    InstallPlugin("Itemora");
    InstallPlugin("Padrix");
    ASSERT_NE(Start(), nullptr);
    for (int i = 0; i < 200; ++i) {
        Command(i % 2 == 0 ? ID_TOOL_PADRIX : ID_TOOL_PLU);
        ASSERT_EQ(View()->CurrentEditor(), i % 2 == 0 ? 2 : 1);
        if (i % 20 == 0)
            PumpEvents(10);  // let timers and pending events run between switches
    }
    PumpEvents(100);
    EXPECT_EQ(CallsOf({"CodeInit"}).size(), 201u);
    EXPECT_EQ(CallsOf({"CodeExit"}).size(), 200u);
    EXPECT_TRUE(m_boxes->Shown().empty());
    // Only the current editor's window is left in the view.
    EXPECT_EQ(View()->FormWindow()->GetChildren().size(), 1u);
}

}  // namespace
